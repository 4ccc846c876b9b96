// The engine interface's one out-of-line member, so that its type information lives in the host.
#include "Browser/BrowserEngine.hpp"

namespace DG {

BrowserEngine::~BrowserEngine() = default;

}  // namespace DG
