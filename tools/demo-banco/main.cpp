// demo-banco <program folder> <database> <XML folder>
//
// Turns a database made from db/ into a shop with contingency notes: the
// sample sales of branch 01 dated today are generated, signed (through the
// signer beside the program) and batched by the emission engine, then left
// waiting for transmission; one of them rejected and one denied. Writes
// "demo-notas.txt" (number, series, status, key a line) into the program
// folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "emission/config_ecf.h"
#include "emission/xml/nfce/gerar_xml_nfce.h"
#include "emission/xml/relogio_filial.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/parameters/parametros_bo.h"
#include "foundation/session/sessao.h"
#include "foundation/util/date_time.h"
#include "foundation/util/modulo.h"
#include "platform/program_folder.h"

namespace fs = std::filesystem;

namespace {

struct Nota {
    std::string numero;
    std::string status;  // T, R or D
    std::string email;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "uso: demo-banco <pasta do programa> <banco> <pasta XML>\n";
        return 2;
    }
    const fs::path programa = fs::absolute(argv[1]);
    const std::string banco = argv[2];
    const std::string pastaXml = fs::absolute(argv[3]).string();
    platform::SetProgramFolder(programa);
    foundation::DefinirCodigoModulo("KDX");
    try {
        foundation::SqlConnection conexao({banco, "SYSDBA", "masterkey", ""});
        conexao.Open();
        auto executar = [&conexao](const std::string& sql) { conexao.ExecuteDirect(sql); };
        const std::string schemas = (programa / "data" / "schemas").string();
        // Settings the settings dialog takes as they are (an interval of 30 to
        // 99 minutes, alerts from 1 to 23 hours after emission, an alert
        // address): the demo is made quick by its timer minute instead.
        executar("UPDATE PARANFCE SET DIRETORIOXML = '" + pastaXml + "', DIRETORIOXSD = '" + schemas +
                 "', INTERVALO = 30, TEMPOAPOSEMISSAO = 12, EMAILALERTA = 'gerente@demonstracao.example', "
                 "GERARLOG = 'S', CONTINGENCIA = 'S', PERMITECONTINGENCIA = 1 WHERE CODEMPRESA = '01'");
        executar("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, ORDEM, NOMEARQUIVO) VALUES ('NFC', '4.00', 1, "
                 "'nfe_v4.00.xsd')");
        executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        // The demo never registers itself for the desktop's automatic start.
        executar("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('TARVIMELNAOREGWINDOWS', 'I', 1)");
        executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        executar("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
                 "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')");
        for (const char* tipo : {"2", "3", "6"})
            executar(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") +
                     tipo + "', '2', '4.00', 'https://sefaz.example/SP/" + tipo + "')");
        foundation::TParametrosBO::DestroyInstancia();

        auto& sessao = foundation::GetSessao();
        sessao.setModulo("NFC");
        sessao.links().EmissaoNFCe = true;
        sessao.setFilialLogada("01", &conexao);
        // Every number of the samples dated today, so the list shows them
        // waiting rather than past their deadline, in the branch's own wall
        // clock: the generation labels the sale time with the branch's
        // offset, so the machine's clock (UTC on many servers) would date
        // the notes hours away from the moment SEFAZ receives them.
        const auto agora = emission::RelogioFilial::DaFilial(conexao, "01").Agora().GetParts();
        char hoje[16], hora[8];
        std::snprintf(hoje, sizeof hoje, "%04d-%02d-%02d", agora.year, agora.month, agora.day);
        std::snprintf(hora, sizeof hora, "%02d:%02d", agora.hour, agora.minute);
        executar(std::string("UPDATE NFSAIDC SET DT_EMISSAO = '") + hoje + "', DATASAIDA = '" + hoje + "', HORASAIDA = '" + hora + "', HORAEMISSAO = '" + hora +
                 "' WHERE CODEMPRESA = '01'");
        emission::ConfiguracaoMonitor monitor;
        monitor.Filial = "01";
        emission::TConfigECF config = emission::CarregarConfigECF(conexao, monitor);

        const std::vector<Nota> notas = {
            {"000310", "T", "consumidor310@example.com"}, {"000311", "T", "consumidor311@example.com"},
            {"000312", "T", ""},                          {"000313", "T", "consumidor313@example.com"},
            {"000316", "R", ""},                          {"000315", "D", ""},
        };
        std::ofstream lista(programa / "demo-notas.txt");
        for (const Nota& nota : notas) {
            std::vector<std::string> numeros, series, chaves;
            std::string erro;
            emission::TClassGerarXmlNFCe::GerarXMLNFe(conexao, nota.numero, "01", config, numeros, series, chaves,
                                                      false, false, erro);
            if (!erro.empty() || chaves.empty()) {
                std::cerr << "demo-banco: nota " << nota.numero << ": " << erro << "\n";
                return 1;
            }
            foundation::SqlQuery q(conexao,
                                   "UPDATE COMPLNFCE SET STATUS = :S, STATUSCONTINGENCIA = 'S', EMAIL = :E, "
                                   "ULTIMORETORNOSEFAZ = :R, STATUSPROC = :P WHERE CODEMPRESA = '01' AND NUMNFCE = :N "
                                   "AND SERIE = '01'");
            q.ParamByName("S").SetString(nota.status);
            q.ParamByName("E").SetString(nota.email);
            q.ParamByName("N").SetString(nota.numero);
            if (nota.status == "R") {
                q.ParamByName("R").SetString("Rejeição: Total do Item difere do somatório");
                q.ParamByName("P").SetString("539");
            } else if (nota.status == "D") {
                q.ParamByName("R").SetString("Uso Denegado: Irregularidade fiscal do emitente");
                q.ParamByName("P").SetString("301");
            } else {
                q.ParamByName("R").SetString("");
                q.ParamByName("P").SetString("");
            }
            q.ExecSQL();
            lista << nota.numero << " 01 " << nota.status << " " << chaves[0] << "\n";
        }
        std::cout << "demo-banco: " << notas.size() << " notas em contingência geradas e assinadas\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "demo-banco: " << e.what() << "\n";
        return 1;
    }
}
