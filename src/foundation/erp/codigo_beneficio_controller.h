#pragma once
#include <memory>
#include <string>

namespace foundation {

class SqlConnection;

// What the benefit-code lookup reads from the logged branch and the
// parameter service, each value asked for only when a rule needs it.
class FonteCodigoBeneficio {
public:
    virtual ~FonteCodigoBeneficio() = default;
    // `Regimetributario` of the logged branch.
    virtual std::string RegimeTributarioFilial(SqlConnection& conexao) = 0;
    // `Codregtribut` of the NF-e parameters of the logged branch's company.
    virtual std::string CodRegTributNfe(SqlConnection& conexao) = 0;
    // State abbreviation of the logged branch: its state record's, or the
    // branch's own state column when the state is not registered.
    virtual std::string UfFilial(SqlConnection& conexao) = 0;
    // Text value (CampoString) of a PARADIV key; empty without a row.
    virtual std::string ParaDivTexto(SqlConnection& conexao, const std::string& chave) = 0;
};

// The fiscal benefit code (cBenef) of an item for the logged branch.
class TCodigoBeneficioController {
public:
    // The single controller.
    static TCodigoBeneficioController& get();

    // Where the branch and parameter values come from; null (the default):
    // the session's logged branch and the parameter service.
    void definirFonte(std::unique_ptr<FonteCodigoBeneficio> fonte);

    // The benefit code of the product for the ICMS tax code, "SEM CBENEF",
    // or empty. Mode 0: the tax code is an origin digit and a two-digit CST;
    // mode 1: an origin digit and a three-digit CSOSN; any other mode looks
    // nothing up. Simples Nacional branches get nothing; the state must be
    // listed in PARADIV "UF_OBRIGA_CBENEF"; a state listed in
    // "UF_INFO_SEM_CBENEF" gets "SEM CBENEF" for CST 90 without a code.
    // Runs on the caller's connection; database errors, and the session's
    // "Filial Logada não definida.", reach the caller.
    std::string getCodigoBeneficio(SqlConnection& conexao, const std::string& codProduto,
                                   const std::string& codTributario, int modo);

private:
    TCodigoBeneficioController() = default;
    std::unique_ptr<FonteCodigoBeneficio> fonte_;
};

}  // namespace foundation
