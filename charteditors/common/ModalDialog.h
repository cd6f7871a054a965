#pragma once
// The editors make their modal dialogs through the program's one holder.
#include "platform/desktop/ModalDialog.h"

namespace cb::charteditors {

using cb::os::TModalDialog;

}  // namespace cb::charteditors
