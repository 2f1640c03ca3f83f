#ifndef TOKFORMAT_H
#define TOKFORMAT_H

// The compiled script file (.zuc): a stream of little-endian 16-bit words.
// Positions are word indexes from the start of the file. Every instruction
// and record starts with one instruction word:
//   bits 0-7 opcode, bits 8-11 context, bits 12-15 length in words
//   (1..15; 0 = long form, the next word counts the words that follow
//   the instruction word, itself included).

#include "coretypes.h"

typedef UI16 PCODE;

// A word whose value is not known yet; a link that stays so ends its chain.
constexpr PCODE TOK_PCODE_PLACEHOLDER = 0xFFFF;

// Capacity in words: never above 0xFFF0, the compile driver asks for 0xFF00,
// and a context refuses to start below 128.
constexpr UI32 TOK_PCODE_LIMIT_WORDS = 0xFFF0;
constexpr UI32 TOK_PCODE_OPEN_WORDS = 0xFF00;
constexpr UI32 TOK_PCODE_MIN_WORDS = 128;

// Instruction word fields.
constexpr UI16 TOK_PCODE_CTX_MAX = 0x0F;
constexpr UI16 TOK_PCODE_LEN_MAX = 0x0F;

constexpr PCODE TokFmtWord(UI16 nOpcode, UI16 nContext, UI16 nLen)
{
    return (PCODE)((nOpcode & 0xFF) | ((nContext & 0x0F) << 8) | ((nLen & 0x0F) << 12));
}
constexpr UI16 TokFmtOpcode(PCODE w) { return (UI16)(w & 0xFF); }
constexpr UI16 TokFmtContext(PCODE w) { return (UI16)((w >> 8) & 0x0F); }
constexpr UI16 TokFmtLen(PCODE w) { return (UI16)((w >> 12) & 0x0F); }

// Opcodes the compiler writes, and those the module's vocabulary names.
enum ETokOPCODE : UI16
{
    TOKOP__BP = 0,
    TOKOP_STATEMENT = 1,
    TOKOP_NOP = 2,
    TOKOP_CACHEFAIL = 4,
    TOKOP_DIM = 128,
    TOKOP_SUB = 129,
    TOKOP_ENDSUB = 130,
    TOKOP_EXITSUB = 131,
    TOKOP_FUNCTION = 132,
    TOKOP_ENDFUNC = 133,
    TOKOP_EXITFUNC = 134,
    TOKOP_ONEVENT = 135,
    TOKOP_ONERROR = 136,
    TOKOP_WAITEVENT = 137,
    TOKOP_STOP = 138,
    TOKOP_ONFATALERROR = 139,
    TOKOP_THROWEVENT = 142,
    TOKOP_SVAR = 148,
    TOKOP_SCHR = 149,
    TOKOP_SSIMPL = 150,
    TOKOP_SSTRING = 151,
    TOKOP_LOGCHANNEL = 152,
    TOKOP_LOGCHR = 153,
    TOKOP_LOGSIMPL = 154,
    TOKOP_LOGSTRING = 155,
    TOKOP_PRNCHANNEL = 156,
    TOKOP_WEBCHR = 157,
    TOKOP_WEBSIMPL = 158,
    TOKOP_WEBSTRING = 159,
    TOKOP_PRNCHR = 160,
    TOKOP_STDCHR = 161,
    TOKOP_PRNSIMPL = 162,
    TOKOP_STDSIMPL = 163,
    TOKOP_PRNSTRING = 164,
    TOKOP_STDSTRING = 165,
    TOKOP_CASEELSE = 166,
    TOKOP_CASERANGE = 167,
    TOKOP_CASE = 168,
    TOKOP_SELECT = 169,
    TOKOP_JMPNEIC = 174,
    TOKOP_JMPIC = 175,
    TOKOP_REFOFFSETADD = 177,
    TOKOP_POSITIVE = 178,
    TOKOP_NEGATE = 179,
    TOKOP_NOT = 180,
    TOKOP_COMPLEMENT = 181,
    TOKOP_LOGICALOR = 182,
    TOKOP_LOGICALXOR = 183,
    TOKOP_LOGICALAND = 184,
    TOKOP_BITSOR = 185,
    TOKOP_BITSXOR = 186,
    TOKOP_BITSAND = 187,
    TOKOP_NOTEQ = 188,
    TOKOP_EQ = 189,
    TOKOP_GE = 190,
    TOKOP_GT = 191,
    TOKOP_LE = 192,
    TOKOP_LT = 193,
    TOKOP_SHIFTRIGHT = 194,
    TOKOP_SHIFTLEFT = 195,
    TOKOP_SUBTRACT = 196,
    TOKOP_ADD = 197,
    TOKOP_MOD = 198,
    TOKOP_DIV = 199,
    TOKOP_MUL = 200,
    TOKOP_GOSUB = 201,
    TOKOP_DROP = 202,
    TOKOP_STRCAT = 204,
    TOKOP_GOFUNC = 205,
    TOKOP_NEWCOMPLEX = 206,
    TOKOP_NEWREFERENCE = 207,
    TOKOP_BUILTFNC1 = 208,
    TOKOP_BUILTSUB1 = 209,
    TOKOP_PUSHIMM = 210,
    TOKOP_IPOPVARCL = 211,
    TOKOP_IPOPVARCG = 212,
    TOKOP_IPOPVARCS = 213,
    TOKOP_IPUSHVARCL = 214,
    TOKOP_IPUSHVARCG = 215,
    TOKOP_IPUSHVARCS = 216,
    TOKOP_POPVARARRCL = 217,
    TOKOP_POPVARARRCG = 218,
    TOKOP_POPVARARRCS = 219,
    TOKOP_POPVARARRSL = 220,
    TOKOP_POPVARARRSG = 221,
    TOKOP_POPVARARRSS = 222,
    TOKOP_PUSHVARARRCL = 223,
    TOKOP_PUSHVARARRCG = 224,
    TOKOP_PUSHVARARRCS = 225,
    TOKOP_PUSHVARARRSL = 226,
    TOKOP_PUSHVARARRSG = 227,
    TOKOP_PUSHVARARRSS = 228,
    TOKOP_POPVARCL = 229,
    TOKOP_POPVARCG = 230,
    TOKOP_POPVARCS = 231,
    TOKOP_POPVARSL = 232,
    TOKOP_POPVARSG = 233,
    TOKOP_POPVARSS = 234,
    TOKOP_PUSHVARCL = 235,
    TOKOP_PUSHVARCG = 236,
    TOKOP_PUSHVARCS = 237,
    TOKOP_PUSHVARSL = 238,
    TOKOP_PUSHVARSG = 239,
    TOKOP_PUSHVARSS = 240,
    TOKOP_JMPNEVER = 241,
    TOKOP_ENDIMM = 245,
    TOKOP_JMPEQ = 246,
    TOKOP_JMPNE = 247,
    TOKOP_JMP = 248,
    TOKOP_BUILTSUB0 = 249,
    TOKOP_BUILTFNC0 = 250,
    TOKOP_STRCONST = 251,
    TOKOP_SCRIPTNAME = 252,
    TOKOP_END = 253,
    TOKOP_HEADER = 254,
    TOKOP_BP = 255,
};

// Mnemonics by opcode, "UNKNOWN" for unnamed slots (used by the listing).
constexpr UI16 TOK_OPCODE_NAMES_NUMOF = 256;
constexpr UI16 TOK_OPCODE_NAMED_NUMOF = 116;
extern const char *const gaTokOpcodeNames[TOK_OPCODE_NAMES_NUMOF];
const char *TokFmtOpcodeName(UI16 nOpcode);

// HEADER at position 0. Words 2-6 are placeholders until the file is
// finished; 7 and 8 carry the language hash.
constexpr UI16 TOK_HDR_WORDS = 9;
constexpr PCODE TOK_HDR_WORD0 = 0x90FE;
constexpr PCODE TOK_HDR_VERSION = 0x0200;
enum ETokHEADERWORD : UI16
{
    TOK_HDR_IDX_OPCODE = 0,
    TOK_HDR_IDX_VERSION = 1,
    TOK_HDR_IDX_FILE_SIZE = 2,        // words in the whole file
    TOK_HDR_IDX_SIMPLE_GLOBAL = 3,    // simple global block, words
    TOK_HDR_IDX_COMPLEX_GLOBAL = 4,   // complex global block, items
    TOK_HDR_IDX_FIRST_VAR = 5,        // first global DIM record
    TOK_HDR_IDX_FIRST_LABEL = 6,      // first SUB/FUNCTION record
    TOK_HDR_IDX_LANG_HASH0 = 7,
    TOK_HDR_IDX_LANG_HASH1 = 8,
};
// Words patched at the finish, starting at TOK_HDR_IDX_FILE_SIZE.
constexpr UI16 TOK_HDR_PATCH_WORDS = 5;

// SCRIPTNAME: one word, followed by a STRCONST of the upper-cased name.
constexpr PCODE TOK_SCRIPTNAME_WORD0 = 0x10FC;

// STRCONST: short form up to 13 text words (26 bytes), long form beyond
// and for every string literal.
constexpr UI16 TOK_STRCONST_SHORT_MAX_WORDS = 13;

// DIM record (6 words).
constexpr UI16 TOK_DIM_WORDS = 6;
constexpr PCODE TOK_DIM_WORD0 = 0x6080;
enum ETokDIMWORD : UI16
{
    TOK_DIM_IDX_NEXT = 1,       // next DIM of the same chain
    TOK_DIM_IDX_HASH = 2,       // Search Hash of the name
    TOK_DIM_IDX_ADDRESS = 3,    // offset in its memory block
    TOK_DIM_IDX_TYPE = 4,       // value type, 0x80 for a by-reference argument
    TOK_DIM_IDX_ARRAYLEN = 5,   // 1 for a scalar
};

// SUB (7 words) and FUNCTION (8 words) records.
constexpr UI16 TOK_SUB_WORDS = 7;
constexpr UI16 TOK_FUNCTION_WORDS = 8;
constexpr PCODE TOK_SUB_WORD0 = 0x7081;
constexpr PCODE TOK_FUNCTION_WORD0 = 0x8084;
enum ETokLABELWORD : UI16
{
    TOK_LBL_IDX_NEXT = 1,           // next SUB/FUNCTION record
    TOK_LBL_IDX_HASH = 2,
    TOK_LBL_IDX_NUM_ARGS = 3,
    TOK_LBL_IDX_CODE_START = 4,     // first word after the argument records
    TOK_LBL_IDX_SIMPLE_LOCAL = 5,   // words, even
    TOK_LBL_IDX_COMPLEX_LOCAL = 6,  // items
    TOK_LBL_IDX_RET_TYPE = 7,       // FUNCTION only
};

// The end of every compiled file: STATEMENT, END, ENDIMM with context 0.
constexpr PCODE TOK_END_WORD_STATEMENT = 0x1001;
constexpr PCODE TOK_END_WORD_END = 0x10FD;
constexpr PCODE TOK_END_WORD_ENDIMM = 0x10F5;
constexpr UI16 TOK_END_WORDS = 3;

// The statement index in the context nibble saturates here.
constexpr UI16 TOK_STATEMENT_INDEX_MAX = 15;

// Record buffer of the readers: enough for any record.
constexpr UI16 TOK_RECORD_BUF_WORDS = 15;

#endif
