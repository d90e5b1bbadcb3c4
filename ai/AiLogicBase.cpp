/*
 * Holds the storage of the scene-wide decision logic pointer, initially null.
 */
#include "ai/AiLogicBase.h"

namespace morvane {

AiLogicBase* AiLogicBase::Instance = nullptr;

}  // namespace morvane
