#pragma once
#include <string>

#include "foundation/erp/identidade_nota.h"

namespace foundation {
class SqlConnection;
}

namespace emission {

// Stores a cancellation SEFAZ registered on the note's COMPLNFCE row: the
// event answer (CancelamentoXML; an answer without verAplic gets
// "<verAplic>SEF</verAplic>" before its first cStat), the procEventoNFe
// text of the signed request and that answer (CancelAssinadaXML), the
// reason (MotivoCanc), and SINCCANCELAMENTO = 1 so that the publication
// thread sends it. Runs in a transaction of its own unless the caller
// holds one. Any failure raises foundation::Erro "Erro ao gravar complnfe.
// Motivo: " + its message.
void GravarRetornoCancelamento(foundation::SqlConnection& conexao, const foundation::TIdentidadeNota& nota,
                               const std::string& versao, const std::string& arquivoRequisicao,
                               const std::string& arquivoResposta, const std::string& motivo);

// The text of a file (UTF-8, or Windows-1252 turned into UTF-8); raises
// foundation::Erro when it cannot be read.
std::string LerArquivoTexto(const std::string& arquivo);

}  // namespace emission
