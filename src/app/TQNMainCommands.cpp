// Commands of the menus and tool keys whose work belongs to the project, workspace
// and bridge code. Until that code is wired in, each is callable and does nothing.
#include "TQNMain.h"

void TQNMain::Action_Inserisci() {}
void TQNMain::Action_AggiornaSelezione() {}
void TQNMain::Action_AggiornaSelezioneInDesign() {}
void TQNMain::Action_AggiornaDocumento() {}
void TQNMain::Action_EliminaSelezione() {}
void TQNMain::Action_EliminaSelezioneInDesign() {}
void TQNMain::Action_MostraItemInQuindro() {}
void TQNMain::Action_DatabaseCheck() {}
void TQNMain::Action_ScollegaDocumento() {}
void TQNMain::Action_RivelaImmagine() {}
void TQNMain::Action_Trova() {}
void TQNMain::Action_RicercaAggiornamenti(bool quiet)
{
    Q_UNUSED(quiet);
}
void TQNMain::Action_ClearHistory() {}
