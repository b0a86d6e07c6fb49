/*
 * Reads and writes the ComplNFCE and ParaNFCE fields that decide whether notes may go out in
 * contingency. BloquearConsumoIndevido takes a key from the failure text, dates the block through
 * BuscarUltimaTransmissao and stores its end; TransmissaoPermitida turns the contingency flag off
 * through GravarContingencia when it refuses. Failures are handled differently: GravarStatusNota
 * shows a message, GravarContingencia returns false, the PARANFCE blocking updates raise
 * foundation::Erro, and the other functions let exceptions through.
 */
#include "monitor/contingencia/funcoes_contingencia.h"

#include "emission/control/consumo_indevido_bo.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/erp/complnfce_dao.h"
#include "foundation/parameters/para_nfce_dao.h"
#include "foundation/ui/user_interface.h"
#include "foundation/util/errors.h"
#include "foundation/util/transacao.h"
#include "monitor/conexao/conexao_monitor.h"
#include "monitor/configuracao/param_monitor.h"
#include "monitor/globais.h"

namespace monitor {

namespace {

constexpr const char* kFalhaParaNFCe = "Falha ao atualizar registro na PARANFCE. Erro: ";

}  // namespace

void GravarStatusNota(foundation::SqlConnection& conexao, const std::string& status,
                      const foundation::TIdentidadeNota& nota) {
    try {
        foundation::IniciarTransacao(conexao, 1);
        foundation::SqlQuery query(conexao,
                                   "Update ComplNFCE Set Status = :PStatus Where CodEmpresa = :PCodEmpresa And "
                                   "NumNFCE = :PNumNFCE And Serie = :PSerie");
        query.ParamByName("PStatus").SetString(status);
        // The three names must match the placeholders in the SQL above; together they narrow the
        // update to one note.
        nota.Vincular(query, "PCodEmpresa", "PNumNFCE", "PSerie");
        query.ExecSQL();
        foundation::ConfirmarTransacao(conexao, 1);
    } catch (const std::exception& e) {
        // The rollback can fail too, for instance on a lost connection. Swallowing that second
        // error keeps the first one, which says what went wrong, as the text shown.
        try {
            foundation::DesfazerTransacao(conexao, 1);
        } catch (const std::exception&) {
        }
        foundation::ui::GetUserInterface()->ShowStandardMessage(std::string("Erro ao gravar ComplNFCE: ") + e.what(),
                                                                foundation::ui::TipoMensagem::Erro);
    }
}

bool GravarContingencia(bool ativa, const std::string& filial) {
    try {
        auto query = CriarQuery();
        query->SetSQL("Update ParaNFCE Set Contingencia = :PContingencia Where CodEmpresa = :CodEmpresa");
        query->ParamByName("PContingencia").SetString(ativa ? "S" : "N");
        query->ParamByName("CodEmpresa").SetString(filial);
        query->ExecSQL();
        LiberarQuery(query);
        return true;
    } catch (const std::exception&) {
        // The return value is the only trace of a failure: nothing is logged or shown.
        return false;
    }
}

void BloquearContingencia(int valor) {
    try {
        auto query = CriarQuery();
        query->SetSQL("UPDATE PARANFCE SET PERMITECONTINGENCIA = :PERMITECONTINGENCIA");
        query->AddLine(" WHERE CODEMPRESA = :CODEMPRESA");
        query->ParamByName("PERMITECONTINGENCIA").SetInteger(valor);
        // TransmissaoPermitida reads this value by CodEmpresaGlobal, so it sees the change only
        // while both sources name the same branch.
        query->ParamByName("CODEMPRESA").SetString(ConfigNFCe().CodEmpresa);
        query->ExecSQL();
        LiberarQuery(query);
    } catch (const std::exception& e) {
        throw foundation::Erro(std::string(kFalhaParaNFCe) + e.what());
    }
}

foundation::DateTime BloquearConsumoIndevido(const std::string& /*numero*/, const std::string& /*serie*/,
                                             const std::string& textoFalha) {
    std::string chave;
    // The marker is 7 characters long, so the 44-digit access key starts at pos + 7. A text that
    // ends early gives a shorter key, and one without the marker leaves it empty.
    if (const size_t pos = textoFalha.find("[chNFe:"); pos != std::string::npos)
        chave = textoFalha.substr(pos + 7, 44);
    foundation::DateTime base;
    if (!chave.empty()) base = BuscarUltimaTransmissao(chave);
    // Catches three cases at once: no key in the text, no note with that key, and a note without a
    // transmission time.
    if (base.IsNull()) base = foundation::Clock::Now();
    // A last transmission at 14:20 blocks until 15:25.
    const foundation::DateTime fim = base.AddHours(1).AddMinutes(5);
    try {
        auto query = CriarQuery();
        query->SetSQL("UPDATE PARANFCE SET CONSUMO_INDEVIDO = :CONSUMO_INDEVIDO");
        query->AddLine(" WHERE CODEMPRESA = :CODEMPRESA");
        query->ParamByName("CONSUMO_INDEVIDO").SetDateTime(fim);
        query->ParamByName("CODEMPRESA").SetString(ConfigNFCe().CodEmpresa);
        query->ExecSQL();
        LiberarQuery(query);
    } catch (const std::exception& e) {
        // Only the update gets this prefix; an error from BuscarUltimaTransmissao above leaves
        // with its own text.
        throw foundation::Erro(std::string(kFalhaParaNFCe) + e.what());
    }
    return fim;
}

foundation::DateTime BuscarUltimaTransmissao(const std::string& chave) {
    auto query = CriarQuery();
    query->SetSQL(
        "SELECT ULTIMATRANSMISSAO FROM COMPLNFCE WHERE (CHAVEACESSO = :CHAVEACESSO OR CHAVEACESSOORIGINAL = "
        ":CHAVEACESSO)");
    query->ParamByName("CHAVEACESSO").SetString(chave);
    query->Open();
    foundation::DateTime valor;
    // Without a row, valor stays as constructed, the null that BloquearConsumoIndevido tests for.
    if (!query->Eof()) valor = query->FieldByName("ULTIMATRANSMISSAO").AsDateTime();
    LiberarQuery(query);
    return valor;
}

bool TransmissaoPermitida() {
    auto& conexao = GetConexaoMonitor().Conexao();
    auto paranfce = foundation::TParanfceDao(conexao).buscaPorEmpresa(CodEmpresaGlobal());
    // A branch without a ParaNFCE row may transmit, and the denied note is looked up only when the
    // permission is 0.
    if (!paranfce || paranfce->PERMITECONTINGENCIA != 0) return true;
    if (!foundation::TComplnfceDao(conexao).buscaUltimaDenegada(CodEmpresaGlobal())) return true;
    // The result is ignored: the answer is a refusal even if the flag could not be written.
    GravarContingencia(false, ParamMonitor().Filial);
    return false;
}

bool UltimoStatusImpedeEnvio(const foundation::TIdentidadeNota& nota) {
    return UltimoStatusImpedeEnvio(
        emission::TConsumoIndevidoBO::getInstancia(&GetConexaoMonitor().Conexao())->ultimaRejeicao(nota));
}

// 0 and negative values let the note go, as do 656 and 999; 1 or 539, for example, hold it back.
bool UltimoStatusImpedeEnvio(int s) { return s >= 1 && s != 656 && s != 999; }

foundation::DateTime FimBloqueioAtual() {
    foundation::DateTime fim;
    emission::TConsumoIndevidoBO::getInstancia(&GetConexaoMonitor().Conexao())->emissaoBloqueadaSefaz(&fim);
    return fim;
}

}  // namespace monitor
