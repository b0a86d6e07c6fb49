#pragma once

namespace monitor {
class TFTarvimel;
}

namespace monitor::qt {

class TPainelNotas;

// "Regerar XML": the marked rows (a copy taken now) regenerated and put
// back to waiting, the buttons disabled meanwhile and given back as the
// outcome says, the list left alone while it works, the labels refreshed.
void btRegerarClick(TPainelNotas& painel, TFTarvimel& janela);

}  // namespace monitor::qt
