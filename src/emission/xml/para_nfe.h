#pragma once
#include <string>

namespace emission {

// NF-e settings of one company (row of PARANFE) as the emission steps use
// them. Filled by TClassGerarXmlNfe::CarregarParaNFe; a company without a
// PARANFE row leaves every field cleared, PastaNFeAssinada included.
struct TParaNFe {
    std::string VersaoLayout;
    std::string VersaoApl;
    std::string TipoAmbiente;
    std::string DiretorioXML;
    std::string VersaoCabecXML;
    std::string UFWS;
    std::string VersaoDadosCabecXML;
    std::string VersaoEnviLoteXML;
    std::string VersaoProcLoteXML;
    std::string Reservado;  // kept for the record's layout; never filled
    std::string Contingencia;
    std::string CertificadoA3;
    std::string Log;
    std::string PastaNFeAssinada;  // "/NFE_ASSINADA" when the company has a row
    bool UsaEnvioSincrono = false;
};

}  // namespace emission
