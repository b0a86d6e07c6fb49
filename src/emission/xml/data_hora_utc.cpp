#include "emission/xml/data_hora_utc.h"

#include <exception>

#include "foundation/erp/fuso_horario_bo.h"
#include "foundation/parameters/para_div.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/util/date_format.h"
#include "foundation/util/errors.h"

namespace emission {

std::string DeslocamentoUTC(const std::string& uf, foundation::SqlConnection& conexao) {
    const bool fusoDaMaquina =
        foundation::TParametrosBO::getInstancia(&conexao)->getParaDiv("FUSOHORARIOWINDOWS")->CampoInteger == 1;
    return fusoDaMaquina ? foundation::TFusoHorarioBO::getFusoHorarioLocal()
                         : foundation::TFusoHorarioBO::getInstancia(conexao).getFusoHorarioUF(uf);
}

std::string FormatarDataHoraUTC(const std::string& uf, foundation::SqlConnection& conexao,
                                const foundation::DateTime& dataHora) {
    try {
        const std::string deslocamento = DeslocamentoUTC(uf, conexao);
        return foundation::FormatDateTime("yyyy-mm-dd", dataHora) + "T" +
               foundation::FormatDateTime("hh:nn:ss", dataHora) + deslocamento;
    } catch (const std::exception& e) {
        throw foundation::Erro("Erro ao converter data :" + foundation::DateTimeToStr(dataHora) + e.what());
    }
}

}  // namespace emission
