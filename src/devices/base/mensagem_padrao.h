#pragma once
#include <string>

// The status banner of the point-of-sale front end: the catalogue of its
// standard messages and the operations that show a message, the wait
// panel and the state indicator on the front end's main window.
namespace devices {

// Colours are the platform's 24-bit integers (blue in the high byte):
// 255 is red, 16777215 white.
inline constexpr int kCorBranca = 16777215;
inline constexpr int kCorVermelha = 255;

struct TMsgPadrao {
    std::string Texto;
    int Cor = kCorBranca;
};

// A text control of the front end's window.
struct TRotuloPDV {
    std::string Texto;
    int Cor = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The front end's main window, which is not part of this system: the
// banner's front label and its shadow, the state indicator, the wait
// panel with its wait label and overlay label, and whether the wait
// panel may be shown.
class TJanelaPDV {
public:
    virtual ~TJanelaPDV() = default;
    virtual TRotuloPDV& RotuloFrente() = 0;
    virtual TRotuloPDV& RotuloSombra() = 0;
    virtual TRotuloPDV& RotuloEspera() = 0;
    virtual TRotuloPDV& RotuloSobreposto() = 0;
    virtual void Repintar(TRotuloPDV& rotulo) = 0;
    virtual void DefinirIndicadorVisivel(bool visivel) = 0;
    virtual void DefinirPainelEsperaVisivel(bool visivel) = 0;
    virtual bool EsperaPermitida() const = 0;
    virtual void DefinirEsperaPermitida(bool permitida) = 0;
    // The application is ending: the banner is left alone.
    virtual bool Terminando() const = 0;
};

// Hides the state indicator, then fills `mensagem` from the catalogue
// (codes 0 to 77; any other code leaves it unchanged). Code 0 then
// refreshes the indicator; code 34 shows the wait panel.
void DefinirMensagemPadrao(TJanelaPDV& janela, int codigo, TMsgPadrao& mensagem);
void ExibirMensagemPadrao(TJanelaPDV& janela, const TMsgPadrao& mensagem);
void AtualizarIndicador(TJanelaPDV& janela);
void MostrarEspera(TJanelaPDV& janela, bool mostrar, const std::string& texto);

}  // namespace devices
