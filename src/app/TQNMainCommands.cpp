// Commands of the menus and tool keys whose work belongs to the project, workspace
// and bridge code. Until that code is wired in, each is callable and does nothing.
#include "TQNMain.h"

void TQNMain::Action_ScollegaDocumento() {}
