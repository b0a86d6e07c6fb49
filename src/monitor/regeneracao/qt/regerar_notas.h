#pragma once
#include "monitor/regeneracao/regerar_xml.h"

namespace monitor {
class TFTarvimel;
}

namespace monitor::qt {

class TPainelNotas;

// "Regerar XML": the marked rows (a copy taken now) regenerated and put
// back to waiting as one operation of the monitor (buttons off, the list
// left alone while it works), the labels refreshed. After a successful
// regeneration the list is read anew, the regenerated rows still marked, so
// that "Transmitir" sends them; its closing message comes after all that.
void btRegerarClick(TPainelNotas& painel, TFTarvimel& janela);

// The generation the button uses (empty: the engine's; tests give their own).
void DefinirGeradorRegeneracao(GeradorXml gerador);

}  // namespace monitor::qt
