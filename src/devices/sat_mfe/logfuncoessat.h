/*
 * Carries the values of one call log row from the code that evaluates an answer to
 * TLogfuncoessatDao::inserir, which reads them back through the getters. The setters store what
 * they are given without checking or trimming it, so whoever fills the object decides the content.
 */
#pragma once
// One row of table LOGFUNCOESSAT: an answer of the fiscal device (SAT or
// MFE) that the point of sale evaluated.
#include <string>

#include "foundation/util/date_time.h"

namespace devices::sat_mfe {

class TLogfuncoessat {
public:
    const std::string& GetCodempresa() const { return codempresa_; }
    void SetCodempresa(const std::string& v) { codempresa_ = v; }
    const std::string& GetPdv() const { return pdv_; }
    void SetPdv(const std::string& v) { pdv_ = v; }
    const std::string& GetNumeroserie() const { return numeroserie_; }
    void SetNumeroserie(const std::string& v) { numeroserie_ = v; }
    const std::string& GetNumsessao() const { return numsessao_; }
    void SetNumsessao(const std::string& v) { numsessao_ = v; }
    const foundation::DateTime& GetData() const { return data_; }
    void SetData(const foundation::DateTime& v) { data_ = v; }
    const std::string& GetNomefuncao() const { return nomefuncao_; }
    void SetNomefuncao(const std::string& v) { nomefuncao_ = v; }
    const std::string& GetHora() const { return hora_; }
    void SetHora(const std::string& v) { hora_ = v; }
    const std::string& GetRetorno_sat() const { return retorno_sat_; }
    void SetRetorno_sat(const std::string& v) { retorno_sat_ = v; }

private:
    // A text field that was never set stays empty, and inserir binds it as an empty string rather
    // than NULL.
    std::string codempresa_;
    std::string pdv_;
    std::string numeroserie_;
    std::string numsessao_;
    foundation::DateTime data_;  // null: the 0 date
    std::string nomefuncao_;
    // Kept apart from data_ because inserir stores just the date part of that one.
    std::string hora_;
    std::string retorno_sat_;
};

}  // namespace devices::sat_mfe
