#include "foundation/erp/codigo_beneficio_controller.h"

#include "foundation/erp/codigo_beneficio_dao.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace foundation {

namespace {

// `quantos` characters from the 1-based position `inicio`, clamped to the text.
std::string Trecho(const std::string& s, size_t inicio, size_t quantos) {
    return inicio > s.size() ? std::string() : s.substr(inicio - 1, quantos);
}

// A plain substring test: the lists separate their states any way they like.
bool Ocorre(const std::string& uf, const std::string& lista) {
    return !uf.empty() && lista.find(uf) != std::string::npos;
}

}  // namespace

TCodigoBeneficioController& TCodigoBeneficioController::get() {
    static TCodigoBeneficioController instancia;
    return instancia;
}

void TCodigoBeneficioController::definirFonte(std::unique_ptr<FonteCodigoBeneficio> fonte) {
    fonte_ = std::move(fonte);
}

std::string TCodigoBeneficioController::getCodigoBeneficio(SqlConnection& conexao, const std::string& codProduto,
                                                           const std::string& codTributario, int modo) {
    if (!fonte_) throw Erro("Filial Logada não definida.");
    FonteCodigoBeneficio& fonte = *fonte_;
    std::string codigo;

    if (fonte.RegimeTributarioFilial(conexao) == "S" && fonte.CodRegTributNfe(conexao) == "1") return codigo;

    const std::string uf = Trim(fonte.UfFilial(conexao));
    if (!Ocorre(uf, Trim(fonte.ParaDivTexto(conexao, "UF_OBRIGA_CBENEF")))) return codigo;

    const std::string produto = Trim(codProduto);
    const std::string tributario = Trim(codTributario);
    TCodigobeneficioDAO dao(conexao);
    std::unique_ptr<TCodigobeneficio> registro;
    if (modo == 0) registro = dao.buscaCodigo(uf, produto, Trecho(tributario, 2, 2));
    else if (modo == 1) registro = dao.buscaCodigo(uf, produto, Trecho(tributario, 2, 3));
    if (registro) codigo = registro->Codigobeneficio;

    if (Trim(codigo).empty() && Ocorre(uf, Trim(fonte.ParaDivTexto(conexao, "UF_INFO_SEM_CBENEF"))) &&
        Trecho(tributario, 2, 2) == "90")
        codigo = "SEM CBENEF";
    return codigo;
}

}  // namespace foundation
