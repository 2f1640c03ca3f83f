#ifndef TOKNAMESET_H
#define TOKNAMESET_H

// The name cache's nodes by Search Hash: chained slots that double when
// they hold as many nodes as slots. The list stays the cache; the set only
// answers which nodes have a hash.

#include "tokcontext.h"

// Puts a node into its slot; false when no room could be had (the set is
// unchanged then).
bool TokNameSetAdd(STokNAMESET *pSet, STokNAMECACHE *pNode);
// The first node of the hash's slot; follow mpNextInSlot and compare
// mnSearchHash, as other hashes share the slot.
const STokNAMECACHE *TokNameSetSlot(const STokNAMESET *pSet, UI16 nSearchHash);
// Frees the slots (not the nodes) and empties the set.
void TokNameSetFree(STokNAMESET *pSet);

#endif
