// The computer's rules are not written yet: it asks for nothing, so its fighter stands.
#include "Fighter/FighterAI.h"

CFighterAI::CFighterAI(CFighter* own_) : own(own_) {}

MoveId CFighterAI::Decide() {
    return MoveNone;
}
