#include "emission/cancel/gravar_retorno_cancelamento.h"

#include <exception>
#include <fstream>
#include <sstream>

#include "emission/cancel/evento_cancelamento.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/charset.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace emission {

std::string LerArquivoTexto(const std::string& arquivo) {
    std::ifstream entrada(arquivo, std::ios::binary);
    if (!entrada) throw foundation::Erro("Arquivo não encontrado " + arquivo);
    std::ostringstream bytes;
    bytes << entrada.rdbuf();
    return foundation::DecodeFileText(bytes.str());
}

void GravarRetornoCancelamento(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                               const std::string& versao, const std::string& arquivoRequisicao,
                               const std::string& arquivoResposta, const std::string& motivo) {
    const bool transacaoPropria = !conexao.InTransaction();
    const std::string& empresa = nota.CodEmpresa();
    try {
        foundation::SqlQuery query(
            conexao, "Select DiretorioXML, VersaoProcDistXML, PortalFiscal From ParaNFCE Where CodEmpresa = :PCodEmpresa");
        query.ParamByName("PCodEmpresa").SetString(empresa);
        query.Open();
        const std::string portalFiscal = query.Eof() ? std::string() : query.FieldByName("PortalFiscal").AsString();
        query.Close();

        const std::string resposta = InserirVerAplic(JuntarLinhas(LerArquivoTexto(arquivoResposta)));
        const std::string requisicao = JuntarLinhas(LerArquivoTexto(arquivoRequisicao));
        const std::string procEvento = MontarProcEventoNFe(portalFiscal, versao, requisicao, resposta);

        if (transacaoPropria) conexao.StartTransaction();
        query.SetSQL(
            "Update ComplNFCE Set CancelamentoXML = :PCancelXML, CancelAssinadaXML = :PCancelaAssXML, MotivoCanc = "
            ":PMotivoCanc, SINCCANCELAMENTO = 1 Where CodEmpresa = :PCodEmpresa And NumNFCe = :PNumNFCe And Serie = "
            ":PSerie");
        query.ParamByName("PCancelXML").SetBlobText(resposta);
        query.ParamByName("PCancelaAssXML").SetBlobText(procEvento);
        query.ParamByName("PMotivoCanc").SetString(motivo);
        nota.Vincular(query, "PCodEmpresa", "PNumNFCe", "PSerie");
        query.ExecSQL();
        if (transacaoPropria) conexao.Commit();
    } catch (const std::exception& e) {
        if (transacaoPropria && conexao.InTransaction()) {
            try {
                conexao.Rollback();
            } catch (const std::exception&) {
            }
        }
        throw foundation::Erro(std::string("Erro ao gravar complnfe. Motivo: ") + e.what());
    }
}

}  // namespace emission
