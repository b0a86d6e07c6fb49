/*
 * Tells whether a layout rule already applies, by comparing today with a stored date or the
 * company's layout version with a fixed text. The date checks all end in DataAtingida, so a change
 * to its rule for missing dates reaches every one of them.
 */
#include "emission/xml/nfce/portas_leiaute.h"

#include "foundation/parameters/data_zero.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"

namespace emission {

bool PortasLeiaute::DataAtingida(const foundation::DateTime& data) {
    const foundation::DateTime lida = foundation::DataDoBanco(data);
    // The time of day is dropped, so a switch dated 10 May 15:00 is on from the start of that day.
    return lida.IsNull() || foundation::Clock::Today() >= lida.DateOnly();
}

bool PortasLeiaute::DataParaDivAtingida(foundation::SqlConnection& conexao, const std::string& chave) {
    return DataAtingida(foundation::TParametrosBO::getInstancia(&conexao)->getParaDiv(chave)->CampoDate);
}

bool PortasLeiaute::LeiauteNFe400(foundation::SqlConnection& conexao, const std::string& codEmpresa) {
    const auto paranfe = foundation::TParametrosBO::getInstancia(&conexao)->getParanfe(codEmpresa);
    // A company without a PARANFE record counts as not being on 4.00.
    return paranfe && paranfe->Versaolayout == "4.00";
}

bool PortasLeiaute::NT15Atingida(foundation::SqlConnection& conexao) {
    return DataParaDivAtingida(conexao, "DATA_NT_1.5");
}

bool PortasLeiaute::NT2018005Atingida(foundation::SqlConnection& conexao) {
    if (foundation::GetSessao().getModulo() == "NFC")
        return DataParaDivAtingida(conexao, "NOTATECNICA_2018.005_1.10_NFCE");
    // One date is enough here, so a missing one makes the result true even if the other lies
    // ahead.
    return DataParaDivAtingida(conexao, "DATA_NT_2018.005_1.0") ||
           DataParaDivAtingida(conexao, "NOTATECNICA_2018.005_1.10");
}

}  // namespace emission
