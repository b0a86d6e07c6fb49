#pragma once
#include <string>

#include "foundation/util/date_time.h"

namespace emission {

// One cancellation of an NFC-e by event: what the event request is built
// from and the files it travels in. Built per cancellation; every text
// starts empty.
class TRegistroCancelFatur {
public:
    const std::string& GetCodEmpresa() const { return CodEmpresa_; }
    const std::string& GetNumNFCe() const { return NumNFCe_; }
    const std::string& GetSerie() const { return Serie_; }
    const std::string& GetChaveAcesso() const { return ChaveAcesso_; }  // 44 digits
    const foundation::DateTime& GetDataHoraEvento() const { return DataHoraEvento_; }
    const std::string& GetJustificativa() const { return Justificativa_; }  // the reason, xJust
    const std::string& GetSeqEvento() const { return SeqEvento_; }          // always "1"
    const std::string& GetArquivoEnvio() const { return ArquivoEnvio_; }    // request, signed in place
    const std::string& GetArquivoRetorno() const { return ArquivoRetorno_; }
    const std::string& GetProtocolo() const { return Protocolo_; }  // the note's authorisation, nProt
    const std::string& GetCOrgao() const { return COrgao_; }        // IBGE code of the company's state

    void SetCodEmpresa(const std::string& v) { CodEmpresa_ = v; }
    void SetNumNFCe(const std::string& v) { NumNFCe_ = v; }
    void SetSerie(const std::string& v) { Serie_ = v; }
    void SetChaveAcesso(const std::string& v) { ChaveAcesso_ = v; }
    void SetDataHoraEvento(const foundation::DateTime& v) { DataHoraEvento_ = v; }
    void SetJustificativa(const std::string& v) { Justificativa_ = v; }
    void SetSeqEvento(const std::string& v) { SeqEvento_ = v; }
    void SetArquivoEnvio(const std::string& v) { ArquivoEnvio_ = v; }
    void SetArquivoRetorno(const std::string& v) { ArquivoRetorno_ = v; }
    void SetProtocolo(const std::string& v) { Protocolo_ = v; }
    void SetCOrgao(const std::string& v) { COrgao_ = v; }

private:
    std::string CodEmpresa_;
    std::string NumNFCe_;
    std::string Serie_;
    std::string ChaveAcesso_;
    foundation::DateTime DataHoraEvento_;
    std::string Justificativa_;
    std::string SeqEvento_;
    std::string ArquivoEnvio_;
    std::string ArquivoRetorno_;
    std::string Protocolo_;
    std::string COrgao_;
};

}  // namespace emission
