#pragma once
// A fresh ERP database with the sample sales, the session logged on branch
// 01 and the parameter cache emptied, for the tests of the NFC-e groups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emission/banco_emissao.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "support/test_database.h"

namespace testgeracao {

class VendasAmostra : public ::testing::Test {
protected:
    VendasAmostra() : conexao_(testemissao::Parametros(db_)) {
        conexao_.Open();
        foundation::TParametrosBO::DestroyInstancia();
        foundation::GetSessao().setModulo("FAT");
        foundation::GetSessao().links().EmissaoNFCe = false;
        foundation::GetSessao().setFilialLogada("01", &conexao_);
    }
    ~VendasAmostra() override { foundation::TParametrosBO::DestroyInstancia(); }

    // Runs one statement and forgets cached parameters.
    void Executar(const std::string& sql) {
        conexao_.ExecuteDirect(sql);
        foundation::TParametrosBO::DestroyInstancia();
    }

    // The sales header row of a note of branch 01, series "01".
    std::unique_ptr<foundation::SqlQuery> CabecalhoVenda(const std::string& numero) {
        auto q = std::make_unique<foundation::SqlQuery>(
            conexao_, "Select * From NFSAIDC Where CodEmpresa = :E And NumNF = :N And Serie = :S");
        q->ParamByName("E").SetString("01");
        q->ParamByName("N").SetString(numero);
        q->ParamByName("S").SetString("01");
        q->Open();
        return q;
    }

    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

}  // namespace testgeracao
