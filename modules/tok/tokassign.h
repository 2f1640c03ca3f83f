#ifndef TOKASSIGN_H
#define TOKASSIGN_H

// Statements that begin with a user name: the assignment and the call of a
// user SUB; and the call of a user FUNCTION inside an expression.

#include "coretypes.h"
#include "tokcontext.h"
#include "tokformat.h"

// One argument of the called routine, from its DIM record.
struct STokARGDEF
{
    STokARGDEF *pNext;  // the argument before it in the declaration, or NULL
    STokVARDEF sArgDef;
};

// Working state of one call.
constexpr UI16 TOK_USERCALL_PCODE_WORDS = 15;
struct STokUSERCALL
{
    PCODE *pPCode;          // the record last read back
    UI16 nCodePos;          // where the call's code is being written
    UI16 nArgsLeft;
    UI16 nPCodeLen;         // words of pPCode
    UI16 nRecordPos;        // the next declaration record to read
    STokARGDEF *psArgDef;   // the argument being worked on
    STokARGDEF *psArgDefLL; // arguments read so far, the last first
};

// The rest of an assignment after the target's name. fAllowComputedIndex
// clear refuses a computed element index (FOR's loop variable). With a
// constant index *pVarDef is left at the element (mAddress advanced).
UI16 TokPrcCompileAssignment(STokCONTEXT *psContext, STokVARDEF *pVarDef, bool fAllowComputedIndex);
UI16 TokPrcAssignScalar(STokCONTEXT *psContext, const STokVARDEF *pVarDef);
UI16 TokPrcAssignArrayElement(STokCONTEXT *psContext, STokVARDEF *pVarDef, bool fAllowComputedIndex);

// The bracketed arguments and the call; nOpcode GOSUB or GOFUNC.
UI16 TokPrcCompileUserCall(STokCONTEXT *psContext, const STokCODELABELINFO *pLabelInfo, UI16 nOpcode);
UI16 TokPrcCompileUserCallArgs(STokCONTEXT *psContext, const STokCODELABELINFO *pLabelInfo,
                               STokUSERCALL *pUserContext);

// Request of the signature reader. The file's argument records must each
// hold a STRCONST before their DIM record (the compiler writes none).
struct STokSIGNATUREREQUEST
{
    SFsaFILE *psFsaFile;
    const STokCODELABELINFO *pCodeLabelInfo;
    PCODE *pPCode;     // read buffer of TOK_RECORD_BUF_WORDS words
    char *pChArg;      // out: a type letter per value, NUL-terminated
    UI16 *pArgAddr;    // out: an address per value (0 for a return type)
    UI16 nArgCount;    // out: letters written
    UI16 nReadLen;     // words of the last record read
};
// A FUNCTION's return-type letter, then each argument's letter and address.
// The file is left behind the last record read.
UI16 TokPrcReadRoutineSignature(STokSIGNATUREREQUEST *pGenArg);

#endif
