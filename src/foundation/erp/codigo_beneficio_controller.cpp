/*
 * Decides the fiscal benefit code of an item by passing through regime and state checks before
 * querying the benefit table. Branch and parameter values come through a replaceable source, which
 * defaults to the logged session. A last rule may supply a fixed text when no code was found.
 */
#include "foundation/erp/codigo_beneficio_controller.h"

#include "foundation/erp/codigo_beneficio_dao.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/texto.h"

namespace foundation {

namespace {

// A plain substring test: the lists separate their states any way they like.
bool Ocorre(const std::string& uf, const std::string& lista) { return Pos(uf, lista) > 0; }

// The logged branch of the session and the parameter service, read on the
// caller's connection.
class FonteSessao final : public FonteCodigoBeneficio {
public:
    std::string RegimeTributarioFilial(SqlConnection&) override {
        return TSessao::getInstancia().getFilialLogada()->Regimetributario;
    }
    std::string CodRegTributNfe(SqlConnection& conexao) override {
        const std::string empresa = TSessao::getInstancia().getFilialLogada()->Codempresa;
        // Without NF-e parameters the result is empty, which differs from "1", so the lookup is
        // not stopped by the regime check.
        auto paranfe = TParametrosBO::getInstancia(&conexao)->getParanfe(empresa);
        return paranfe ? paranfe->Codregtribut : std::string();
    }
    std::string UfFilial(SqlConnection&) override {
        auto filial = TSessao::getInstancia().getFilialLogada();
        return filial->UF ? filial->UF->Estado : filial->Estado;
    }
    std::string ParaDivTexto(SqlConnection& conexao, const std::string& chave) override {
        return TParametrosBO::getInstancia(&conexao)->getParaDiv(chave)->CampoString;
    }
};

}  // namespace

TCodigoBeneficioController& TCodigoBeneficioController::get() {
    static TCodigoBeneficioController instancia;
    return instancia;
}

// Takes ownership and destroys the previous source; passing null returns to the session.
void TCodigoBeneficioController::definirFonte(std::unique_ptr<FonteCodigoBeneficio> fonte) {
    fonte_ = std::move(fonte);
}

std::string TCodigoBeneficioController::getCodigoBeneficio(SqlConnection& conexao, const std::string& codProduto,
                                                           const std::string& codTributario, int modo) {
    static FonteSessao sessao;
    FonteCodigoBeneficio& fonte = fonte_ ? *fonte_ : sessao;
    std::string codigo;

    // Both values must match to stop here. The NF-e parameters are read only when the branch's
    // regime is "S".
    if (fonte.RegimeTributarioFilial(conexao) == "S" && fonte.CodRegTributNfe(conexao) == "1") return codigo;

    const std::string uf = Trim(fonte.UfFilial(conexao));
    // With "SP,RJ" the state "RJ" is found at position 4 and passes; an empty list lets no state
    // through.
    if (!Ocorre(uf, Trim(fonte.ParaDivTexto(conexao, "UF_OBRIGA_CBENEF")))) return codigo;

    const std::string produto = Trim(codProduto);
    const std::string tributario = Trim(codTributario);
    TCodigobeneficioDAO dao(conexao);
    std::unique_ptr<TCodigobeneficio> registro;
    // Positions count from 1, so starting at 2 drops the origin digit: "040" gives "40" in mode 0
    // and "0102" gives "102" in mode 1.
    if (modo == 0) registro = dao.buscaCodigo(uf, produto, Copy(tributario, 2, 2));
    else if (modo == 1) registro = dao.buscaCodigo(uf, produto, Copy(tributario, 2, 3));
    if (registro) codigo = registro->Codigobeneficio;

    // A record whose benefit code is blank counts as having none, just like a missing record. For
    // "090" the digits compared are "90".
    if (Trim(codigo).empty() && Ocorre(uf, Trim(fonte.ParaDivTexto(conexao, "UF_INFO_SEM_CBENEF"))) &&
        Copy(tributario, 2, 2) == "90")
        codigo = "SEM CBENEF";
    return codigo;
}

}  // namespace foundation
