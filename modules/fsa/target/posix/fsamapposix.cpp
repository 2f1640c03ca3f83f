// Mapping a file open for reading: a memory copy of the whole file.
#include "devreport.h"
#include "fsaposix.h"
#include "zugpublic.h"

// Loads the whole file into pImage; the stream's position is kept.
static bool FsaPrvLoadImage(SFsaFILE *psFsaFILE)
{
    FILE *fp = psFsaFILE->sPcScript.fp;
    off_t nKeep = ftello(fp);
    if (nKeep < 0 || fseeko(fp, 0, SEEK_END) != 0) {
        return false;
    }
    off_t nSize = ftello(fp);
    bool fLoaded = false;
    if (nSize > 0 && nSize <= (off_t)FSA_MAX_FILE_SIZE && fseeko(fp, 0, SEEK_SET) == 0) {
        UI8 *pImage = (UI8 *)ZugPubMalloc((UI32)nSize);
        if (pImage != nullptr) {
            if (fread(pImage, 1, (size_t)nSize, fp) == (size_t)nSize) {
                psFsaFILE->sPcScript.pImage = pImage;
                psFsaFILE->sPcScript.nImageSize = (UI32)nSize;
                fLoaded = true;
            } else {
                ZugPubFree(&pImage);
            }
        }
    }
    fseeko(fp, nKeep, SEEK_SET);
    return fLoaded;
}

const UI8 *FsaPubMapToPhysicalAddress(SFsaFILE *psFsaFILE, UI32 nOffset, UI32 *pnSize)
{
    *pnSize = 0xFFFFFFFFu;
    if (psFsaFILE == nullptr || psFsaFILE->mOpenMode != FSA_OPENMODE_READ) {
        return nullptr;
    }
    if (psFsaFILE->mMediaType != 1) {
        DEVFAIL("Code to be written for FsaPubMapToPhysicalAddress()");
    }
    DEVASSERT(psFsaFILE->sPcScript.fp);
    // A read-only file does not change under its handle, so one image serves
    // every mapping and pointers handed out earlier stay valid.
    if (psFsaFILE->sPcScript.pImage == nullptr && !FsaPrvLoadImage(psFsaFILE)) {
        return nullptr;
    }
    if (nOffset >= psFsaFILE->sPcScript.nImageSize || (nOffset & 1u) != 0) {
        return nullptr;
    }
    *pnSize = psFsaFILE->sPcScript.nImageSize;
    return psFsaFILE->sPcScript.pImage + nOffset;
}
