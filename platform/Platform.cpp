// The process-wide service bundle; startup/ or a test fills it.
#include "platform/Platform.h"

namespace vantorel {

TPlatform Platform;

}  // namespace vantorel
