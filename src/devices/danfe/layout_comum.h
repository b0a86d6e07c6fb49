#pragma once
#include <memory>
#include <string>

#include "devices/danfe/report/relatorio.h"

// Small builders shared by the DANFE layouts.
namespace devices::danfe::layout {

using namespace relatorio;

// Line height of 9-, 11- and 12-pixel texts, millimetres.
inline constexpr double kLinha9 = 3.2;
inline constexpr double kLinha11 = 4.0;

inline TObjeto Memo(double x, double y, double w, double h, std::string texto, Fonte fonte = Fonte::Pixels(9),
                    AlinhamentoH a = AlinhamentoH::Esquerda, std::string nome = {}) {
    TObjeto o(std::move(nome));
    o.Tipo = TipoObjeto::Memo;
    o.X = x, o.Y = y, o.Largura = w, o.Altura = h;
    o.Texto = std::move(texto);
    o.fonte = fonte;
    o.alinhamentoH = a;
    return o;
}

inline TObjeto Crescente(TObjeto o) {
    o.Cresce = true;
    return o;
}

// Every memo of a receipt grows rather than cutting its text: on narrow
// paper or wide margins a caption or a value wraps between words instead.
inline void TextosCrescem(TRelatorio& r) {
    for (TObjeto* memo : r.Memos()) memo->Cresce = true;
}

inline TObjeto Regra(double y, double largura, double x = 0) {
    TObjeto o;
    o.Tipo = TipoObjeto::Linha;
    o.X = x, o.Y = y, o.Largura = largura, o.Altura = 0.2;
    return o;
}

inline TObjeto Figura(std::string nome, double x, double y, double w, double h, TipoObjeto tipo = TipoObjeto::Figura) {
    TObjeto o(std::move(nome));
    o.Tipo = tipo;
    o.X = x, o.Y = y, o.Largura = w, o.Altura = h;
    return o;
}

// The red "CANCELADO" across the items; the start script shows it for a
// cancelled note.
inline TObjeto MarcaDaguaCancelado(double y, double largura) {
    TObjeto o("MarcaDaguaCancelado");
    o.Tipo = TipoObjeto::MarcaDagua;
    o.X = 0, o.Y = y, o.Largura = largura, o.Altura = 30;
    o.Texto = "CANCELADO";
    o.fonte = Fonte::Pixels(36, true, Familia::TimesNewRoman);
    o.fonte.cor = 0xFF0000;
    o.Angulo = 45;
    o.alinhamentoH = AlinhamentoH::Centro;
    return o;
}

inline TBanda Banda(std::string nome, std::string dataSet, double altura) {
    TBanda b(std::move(nome));
    b.DataSet = std::move(dataSet);
    b.Altura = altura;
    return b;
}

// The common start script: the page width from LARGURA_PAG (when asked),
// the margins from the margin variables, the watermark of a cancelled
// note and the municipal registration only when the branch has one.
void ScriptInicialDanfe(TRelatorio& r, bool larguraDaVariavel, const std::string& inscricaoMunicipal);

// A number text of the data sets ("1,50") read as a value; 0 when it is
// empty or no number.
double ValorTexto(const std::string& texto);

// What tells the reduced layout for a central printer from the plain one.
struct VarianteReduzida {
    std::string nome;
    double margemEsquerda, margemDireita;
    const char* rotuloDescricao;  // "Descrição" or "Desc."
    const char* rotuloQuantidade;  // "Qtde" or "Qtd."
    const char* separadorNumero;   // between the parts of the number line
    AlinhamentoH alinhamentoValorPago;
    bool quebraEndereco;  // the consultation address broken at words
};
std::unique_ptr<TRelatorio> CriarLayoutReduzido(const VarianteReduzida& v);

}  // namespace devices::danfe::layout
