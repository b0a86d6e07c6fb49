#pragma once
// The contingency list's tables (branches, NFC-e settings, sales headers,
// NFC-e complements) on a fresh database, a connection on it, and the rows
// a test needs, written through that connection.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/util/date_time.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace listatest {

inline foundation::ConnectionParams Parametros(const testsupport::TestDatabase& db) {
    return {db.path().string(), db.user(), db.password(), ""};
}

// A signed note with the given items (code, description), as COMPLNFCE keeps it.
inline std::string XmlAssinado(const std::vector<std::pair<std::string, std::string>>& itens) {
    std::string xml = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" versao=\"4.00\">";
    int n = 0;
    for (const auto& [codigo, descricao] : itens)
        xml += "<det nItem=\"" + std::to_string(++n) + "\"><prod><cProd>" + codigo + "</cProd><xProd>" + descricao +
               "</xProd></prod></det>";
    return xml + "</infNFe></NFe>";
}

// One contingency note: its sale header and its NFC-e complement. The
// setters return the note so that a test writes one note per line.
struct Nota {
    Nota(std::string numero_, std::string status_, foundation::DateTime emissao_ = {})
        : numero(std::move(numero_)), status(std::move(status_)), emissao(emissao_) {}

    std::string numero;
    std::string status;
    foundation::DateTime emissao;  // day and time of the sale; null: NULL date and time
    std::string horaSaida;         // empty: taken from `emissao`
    std::string serie = "01";
    std::string empresa = "07";
    std::string contingencia = "S";
    std::optional<std::string> cancelado;  // NULL when unset
    foundation::DateTime ultimaTransmissao;
    std::optional<std::string> retorno;    // NULL when unset
    std::string statusProc;
    std::string xmlAssinado;
    std::string codPedido = "P1";

    Nota& HoraSaida(std::string v) { horaSaida = std::move(v); return *this; }
    Nota& Serie(std::string v) { serie = std::move(v); return *this; }
    Nota& Empresa(std::string v) { empresa = std::move(v); return *this; }
    Nota& Contingencia(std::string v) { contingencia = std::move(v); return *this; }
    Nota& Cancelado(std::string v) { cancelado = std::move(v); return *this; }
    Nota& UltimaTransmissao(foundation::DateTime v) { ultimaTransmissao = v; return *this; }
    Nota& Retorno(std::string v, std::string status = "") {
        retorno = std::move(v);
        statusProc = std::move(status);
        return *this;
    }
    Nota& Xml(std::string v) { xmlAssinado = std::move(v); return *this; }
};

// Writes the note (its sale header and its NFC-e complement) on the connection.
inline void InserirNota(foundation::SqlConnection& conexao, const Nota& n) {
    foundation::SqlQuery venda(conexao,
                               "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, DT_EMISSAO, HORASAIDA, "
                               "CANCELADO) VALUES (:E, :N, :S, :P, :D, :H, :C)");
    venda.ParamByName("E").SetString(n.empresa);
    venda.ParamByName("N").SetString(n.numero);
    venda.ParamByName("S").SetString(n.serie);
    venda.ParamByName("P").SetString(n.codPedido);
    if (n.emissao.IsNull()) {
        venda.ParamByName("D").Clear();
        venda.ParamByName("H").Clear();
    } else {
        venda.ParamByName("D").SetDateTime(n.emissao.DateOnly());
        char hora[16];
        std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", n.emissao.Hour(), n.emissao.Minute(), n.emissao.Second());
        venda.ParamByName("H").SetString(n.horaSaida.empty() ? hora : n.horaSaida);
    }
    if (n.cancelado) venda.ParamByName("C").SetString(*n.cancelado);
    else venda.ParamByName("C").Clear();
    venda.ExecSQL();

    foundation::SqlQuery nota(conexao,
                              "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, STATUSCONTINGENCIA, "
                              "CHAVEACESSO, CHAVEACESSOORIGINAL, ULTIMATRANSMISSAO, ULTIMORETORNOSEFAZ, STATUSPROC, "
                              "NFCEASSINADAXML) VALUES (:E, :N, :S, :ST, :SC, :CH, :CO, :U, :R, :P, :X)");
    nota.ParamByName("E").SetString(n.empresa);
    nota.ParamByName("N").SetString(n.numero);
    nota.ParamByName("S").SetString(n.serie);
    nota.ParamByName("ST").SetString(n.status);
    nota.ParamByName("SC").SetString(n.contingencia);
    nota.ParamByName("CH").SetString("CHAVE" + n.numero);
    nota.ParamByName("CO").SetString("ORIGINAL" + n.numero);
    if (n.ultimaTransmissao.IsNull()) nota.ParamByName("U").Clear();
    else nota.ParamByName("U").SetDateTime(n.ultimaTransmissao);
    if (n.retorno) nota.ParamByName("R").SetString(*n.retorno);
    else nota.ParamByName("R").Clear();
    nota.ParamByName("P").SetString(n.statusProc);
    if (n.xmlAssinado.empty()) nota.ParamByName("X").Clear();
    else nota.ParamByName("X").SetBlobText(n.xmlAssinado);
    nota.ExecSQL();
}

class BancoLista {
public:
    BancoLista()
        : db_("monitor-lista", {"schema/100_filiais.sql", "schema/110_paranfce.sql", "schema/303_nfsaid.sql",
                                "schema/400_complnfce.sql"}),
          conexao_(Parametros(db_)) {
        conexao_.Open();
        Executar("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('07', 'LOJA DO CENTRO')");
        Executar("INSERT INTO PARANFCE (CODEMPRESA, CONTINGENCIA, PERMITECONTINGENCIA, INTERVALO) VALUES ('07', 'S', 1, 30)");
    }

    foundation::SqlConnection& conexao() { return conexao_; }
    void Executar(const std::string& sql) { conexao_.ExecuteDirect(sql); }

    void Inserir(const Nota& n) { InserirNota(conexao_, n); }

    // The shop at -03:00 (Ceará keeps no daylight saving), with the ERP's
    // general parameters in place: the notes' times are on its clock.
    void FilialNoCeara() {
        Executar("UPDATE FILIAIS SET ESTADO = 'CE' WHERE CODEMPRESA = '07'");
        const std::string paradiv =
            testsupport::ReadFile(std::filesystem::path(NFCE_SOURCE_DIR) / "db/schema/120_paradiv.sql");
        Executar(paradiv.substr(0, paradiv.find(';')));
    }

private:
    testsupport::TestDatabase db_;
    foundation::SqlConnection conexao_;
};

}  // namespace listatest
