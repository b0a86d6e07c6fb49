#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace emission {

enum class TTipoAmbienteNFe { taHOMOLOGACAO = 0, taPRODUCAO = 1 };
enum class TTipoNFe { tpNulo = 0, tpNFe = 1, tpNFSe = 2, tpNFCe = 3 };
enum class TTipoSincNFe { tsEMISSAO = 0, tsCANCELAMENTO = 1 };

// Who publishes: the issuer's CNPJ, the movement date and the access
// password derived from both. Every setter trims its value and refuses
// what the service would refuse, raising foundation::Erro.
class TLoginSinc {
public:
    TLoginSinc() { Limpar(); }
    void Limpar();

    const std::string& CNPJ() const { return cnpj_; }
    const foundation::DateTime& DataMov() const { return dataMov_; }
    const std::string& SenhaAcesso() const { return senhaAcesso_; }

    void SetCNPJ(const std::string& valor);
    void SetDataMov(const foundation::DateTime& valor);
    void SetSenhaAcesso(const std::string& valor);

    // Sets the access password: a number built from the day and year of
    // the movement date and two groups of digits of the CNPJ.
    void GerarSenhaAcesso();

private:
    std::string cnpj_;
    foundation::DateTime dataMov_;
    std::string senhaAcesso_;
};

// One note to publish (issue or cancellation). The setters trim and
// validate; the rules read the kinds, so the kinds are set first.
class TDadosNFe {
public:
    TDadosNFe() { Limpar(); }
    // Homologation, NF-e, issue, empty texts, no date.
    void Limpar();

    TTipoAmbienteNFe TipoAmbiente() const { return tipoAmbiente_; }
    TTipoNFe TipoNFe() const { return tipoNFe_; }
    TTipoSincNFe TipoSincNFe() const { return tipoSincNFe_; }
    const std::string& CodEmpresa() const { return codEmpresa_; }
    const std::string& NumNF() const { return numNF_; }
    const std::string& Serie() const { return serie_; }
    const foundation::DateTime& DataEmissao() const { return dataEmissao_; }
    const std::string& NumeroNFSe() const { return numeroNFSe_; }
    const std::string& Chave() const { return chave_; }
    const std::string& XML() const { return xml_; }
    const std::string& XML_CANCELAMENTO() const { return xmlCancelamento_; }

    void SetTipoAmbiente(TTipoAmbienteNFe valor) { tipoAmbiente_ = valor; }
    void SetTipoNFe(TTipoNFe valor) { tipoNFe_ = valor; }
    void SetTipoSincNFe(TTipoSincNFe valor) { tipoSincNFe_ = valor; }
    void SetCodEmpresa(const std::string& valor);
    void SetNumNF(const std::string& valor);
    // A numeric series loses its leading zeros. An NFC-e series of other
    // than two characters must lie between 10 and 79; the series of other
    // kinds has one character (two beginning with "9" pass).
    void SetSerie(const std::string& valor);
    void SetDataEmissao(const foundation::DateTime& valor);
    void SetNumeroNFSe(const std::string& valor);
    void SetChave(const std::string& valor);
    void SetXML(const std::string& valor);
    void SetXML_CANCELAMENTO(const std::string& valor);

    // "NFS-e" for an NFS-e, "NF-e" for every other kind.
    std::string DescricaoTipoNFe() const;
    // Passes the current values through their setters again: the key
    // fields only, or everything.
    void Validar(bool somenteChave);

private:
    TTipoAmbienteNFe tipoAmbiente_ = TTipoAmbienteNFe::taHOMOLOGACAO;
    TTipoNFe tipoNFe_ = TTipoNFe::tpNFe;
    TTipoSincNFe tipoSincNFe_ = TTipoSincNFe::tsEMISSAO;
    std::string codEmpresa_;
    std::string numNF_;
    std::string serie_;
    foundation::DateTime dataEmissao_;
    std::string numeroNFSe_;
    std::string chave_;
    std::string xml_;
    std::string xmlCancelamento_;
};

}  // namespace emission
