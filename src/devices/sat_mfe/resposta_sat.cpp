/*
 * Turns a device answer into labelled rows for display and a matching text for saving.
 * MontarCampos splits the answer, stops at one that has no rows to show, and otherwise sends each
 * field, with its label from RotuloCampo, to AdicionarLinha, which fills Linhas and TextoLog
 * together. SalvarLog writes TextoLog under NomeFuncao, which the caller must set because
 * MontarCampos does not. Rows and text are appended without clearing earlier ones, so one object
 * serves one answer.
 */
#include "devices/sat_mfe/resposta_sat.h"

#include <filesystem>
#include <fstream>

#include "devices/sat_mfe/retorno_sat.h"
#include "foundation/ui/exibir_mensagem.h"
#include "foundation/util/date_format.h"
#include "foundation/util/date_time.h"
#include "platform/program_folder.h"

namespace devices::sat_mfe {

namespace {

// The position in this list is the field's position in the answer, so the order must not change.
// These five also open the longer tables and are the whole table for a generic error.
const std::vector<std::string> kComuns = {"Número da sessão", "Código de retorno", "Mensagem de retorno",
                                          "Código da mensagem SEFAZ", "Mensagem SEFAZ"};

// Copies the common labels and appends the operation's own, so the first entry of resto labels
// field 6.
std::vector<std::string> ComComuns(std::initializer_list<const char*> resto) {
    std::vector<std::string> rotulos = kComuns;
    rotulos.insert(rotulos.end(), resto.begin(), resto.end());
    return rotulos;
}

// Built on the first call and kept until the program ends, which lets RotuloCampo hold a pointer
// to it. With the 5 common labels and 23 more it covers 28 fields: field 6 is "Número de série"
// and field 28 "Estado de operação".
const std::vector<std::string>& StatusOperacional() {
    static const auto rotulos = ComComuns(
        {"Número de série", "Tipo de Lan", "Endereço IP", "Endereço MAC", "Máscara da rede", "Gateway",
         "DNS primário", "DNS secundário", "Status da rede", "Nível da bateria", "Total de memória",
         "Memória utilizada", "Data e hora atual", "Versão do software básico", "Versão do layout",
         "Último CF-e emitido", "Primeiro CF-e armazenado", "Último CF-e armazenado", "Última transmissão de CF-e",
         "Última comunicação com a SEFAZ", "Emissão do certificado", "Vencimento do certificado",
         "Estado de operação"});
    return rotulos;
}

// Covers 9 fields, the 5 common ones and 4 more, so field 9 is "Chave de consulta".
const std::vector<std::string>& FimAFim() {
    static const auto rotulos = ComComuns(
        {"Cupom fiscal eletrônico", "TimeStamp", "Número do cupom fiscal eletrônico", "Chave de consulta"});
    return rotulos;
}

// Rejections of the sale operation, in the order and wording of the tax
// authority's table of CF-e sale validations (ER SAT). That table repeats
// some codes for further tax groups; only the first row of a code is ever
// reached, so the repeats are left out.
struct Rejeicao {
    // Kept as text because the answer's field is compared as text, without any conversion to a
    // number.
    const char* codigo;
    const char* mensagem;
};
// Messages are shown exactly as written here, including the "Rejeição:" or "Alerta:" prefix where
// one exists.
const Rejeicao kRejeicoes[] = {
    {"1002", "Código da UF não confere com a Tabela do IBGE"},
    {"1003", "Código da UF diferente da UF registrada no SAT"},
    {"1004", "Rejeição: Versão do leiaute do arquivo de entrada do SAT não é válida"},
    {"1005", "Alerta: Versão do leiaute do arquivo de entrada do SAT não é a mais atual"},
    {"1226", "Rejeição: Código da UF do Emitente diverge da UF receptora."},
    {"1450", "Rejeição: Código de modelo de documento fiscal diferente de 59"},
    {"1258", "Rejeição: Data/hora inválida. Problemas com o relógio interno do SAT-CF-e"},
    {"1224", "Rejeição: CNPJ da Software House inválido"},
    {"1222", "Rejeição: Assinatura do Aplicativo Comercial não é válida"},
    {"1207", "Rejeição: CNPJ do emitente inválido"},
    {"1203", "Rejeição: Emitente não autorizado para uso do SAT."},
    {"1229", "Rejeição: IE do emitente não informada"},
    {"1230", "Rejeição: IE do emitente diferente da IE do contribuinte autorizado para uso do SAT"},
    {"1457", "Rejeição: Código de Natureza da Operação para ISSQN inválido"},
    {"1507", "Rejeição: Indicador de rateio para ISSQN inválido"},
    {"1235", "Rejeição: CNPJ destinatário inválido"},
    {"1237", "Rejeição: CPF do destinatário inválido"},
    {"1234", "Alerta: Razão Social/Nome do destinatário em branco"},
    {"1019", "Rejeição: numeração dos itens não é sequencial crescente"},
    {"1459", "Rejeição: Código do produto ou serviço em branco"},
    {"1460", "Rejeição: GTIN do item (N) inválido"},
    {"1461", "Rejeição: Descrição do produto ou serviço em branco"},
    {"1462", "Rejeição: CFOP não é de Operação de saída prevista para CF-e-SAT"},
    {"1463", "Rejeição: Unidade Comercial do produto ou serviço em branco"},
    {"1464", "Rejeição: Quantidade Comercial do item (N) inválido"},
    {"1465", "Rejeição: Valor Unitário do item(N) inválido."},
    {"1467", "Rejeição: Regra de cálculo do Item (N) inválido (diferente de \"A\" e \"T\")"},
    {"1468", "Rejeição: Valor do Desconto do item(N) inválido."},
    {"1469", "Rejeição: Valor de outras despesas acessórias do item (N) inválido."},
    {"1535", "Rejeição: código da credenciadora de cartão de débito ou crédito inválido"},
    {"1220", "Rejeição: Valor do rateio do desconto sobre subtotal do item (N) inválido."},
    {"1228", "Rejeição: Valor do rateio do acréscimo sobre subtotal do item (N) inválido"},
    {"1534", "Rejeição: Valor aproximado dos tributos do produto negativo."},
    {"1533", "Rejeição: Valor aproximado dos tributos do CF-e_SAT negativo."},
    {"1471", "Rejeição: Origem da mercadoria do Item (N) inválido (diferente de 0, 1, 2, 3, 4, 5, 6, 7, 8)"},
    {"1472", "Rejeição: CST do item (N) inválido (diferente de 00, 20, 90)"},
    {"1473", "Rejeição: Alíquota efetiva do ICMS do item (N) não é maior ou igual a zero."},
    {"1475", "Rejeição:CST do Item (N) inválido (diferente de 40 e 41 e 60)"},
    {"1476", "Rejeição:Código de situação da operação - Simples nacional - do Item (N) "
             "inválido (diferente de 102, 300, 400 e 500)"},
    {"1477", "Rejeição:Código de situação da operação - Simples Nacional - do Item (N) inválido (diferente de 900)"},
    {"1478", "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 01, 02 e 05)"},
    {"1479", "Rejeição: Base de cálculo do PIS do item (N) inválido"},
    {"1480", "Rejeição: Alíquota do PIS do item (N) não é maior ou igual a zero."},
    {"1482", "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 03)"},
    {"1483", "Rejeição: Qtde Vendida do item (N) não é maior ou igual a zero."},
    {"1484", "Rejeição: Alíquota do PIS em R$ do item (N) não é maior ou igual a zero."},
    {"1486", "Rejeição: Código de Situação Tributária do PIS Inválido (diferente de 04, 06, 07, 08 e 09)"},
    {"1487", "Rejeição: Código de Situação tributária do PIS inválido (diferente de 49)"},
    {"1488", "Rejeição: Código de Situação Tributária do PIS inválido (diferente de 99)"},
    {"1490", "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 01, 02, e 05)"},
    {"1491", "Rejeição: Base de cálculo do COFINS do item (N) inválido."},
    {"1492", "Rejeição: Alíquota da COFINS do item (N) não é maior ou igual a zero."},
    {"1494", "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 03)"},
    {"1496", "Rejeição: Alíquota da COFINS em R$ do item (N) não é maior ou igual a zero."},
    {"1498", "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 04, 06, 07, 08 e 09)"},
    {"1499", "Rejeição: Código de Situação Tributária da COFINS Inválido (diferente de 49)"},
    {"1500", "Rejeição: Código de situação Tributária da COFINS Inválido (diferente de 99)"},
    {"1501", "Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal"},
    {"1503", "Rejeição: Valor das deduções para o ISSQN do item(N) não é maior ou igual a zero."},
    {"1505", "Rejeição: Alíquota efetiva do ISSQN do item (N) não é maior ou igual a 2,00(2%) "
             "e menor ou igual a 5,00(5%)."},
    {"1287", "Rejeição: Código Município do FG - ISSQN: dígito inválido. Exceto os códigos "
             "descritos no Anexo 2 que apresentam dígito inválido."},
    {"1509", "Rejeição: Código municipal de Tributação do ISSQN do item (N) em branco."},
    {"1510", "Rejeição: Código de Natureza da Operação para ISSQN inválido."},
    {"1511", "Rejeição: Indicador de Incentivo Fiscal do ISSQN do item (N) inválido (diferente de 1 e 2)"},
    {"1527", "Rejeição: Código do Meio de Pagamento inválido."},
    {"1528", "Rejeição: Valor do Meio de Pagamento inválido."},
    {"1408", "Rejeição: Valor total do CF-e-SAT maior que o somatório dos valores de Meio de "
             "Pagamento empregados em seu pagamento"},
    {"1409", "Rejeição: Valor total do CF-e-SAT supera o máximo permitido no arquivo de Parametrização de Uso"},
    {"1073", "Rejeição: Valor de Desconto sobre total não é maior ou igual a zero."},
    {"1074", "Rejeição: Valor de Acréscimo sobre total não é maior ou igual a zero."},
    {"1084", "Formatação do Certificado não é válido."},
    {"1085", "Assinatura do Aplicativo Comercial não confere com o registro do SAT"},
    {"1998", "Rejeição: Não é possível gerar o cupom com os dados de entrada informados, pois "
             "resultam valores negativos."},
    {"1999", "Rejeição: Erro não identificado"},
    {"1455", "Rejeição: Assinatura do Aplicativo Comercial não é válida"},
};

}  // namespace

std::string TRespostaSAT::MensagemRejeicao(const std::string& codigo) {
    // The comparison is by content and exact, so a code with a space or an extra zero is not found
    // and the result is empty.
    for (const auto& r : kRejeicoes)
        if (codigo == r.codigo) return r.mensagem;
    return "";
}

std::string TRespostaSAT::RotuloCampo(const std::string& nomeFuncao, int indice, bool erroGenerico) {
    const std::vector<std::string>* tabela = nullptr;
    // A generic error is tested first and overrides the operation. Field 6 of "TesteFimAFim" is
    // normally "Cupom fiscal eletrônico", but with erroGenerico set the table ends at 5 and the
    // label is empty.
    if (erroGenerico || nomeFuncao == "ConsultarSAT") tabela = &kComuns;
    else if (nomeFuncao == "ConsultarStatusOperacional") tabela = &StatusOperacional();
    else if (nomeFuncao == "TesteFimAFim") tabela = &FimAFim();
    // Operations without a table, such as "EnviarDadosVenda", end here with an empty label, as do
    // positions outside the table. An empty label does not drop the field: AdicionarLinha still
    // shows its value.
    if (!tabela || indice < 1 || indice > static_cast<int>(tabela->size())) return "";
    return (*tabela)[indice - 1];
}

void TRespostaSAT::AdicionarLinha(int topo, const std::string& rotulo, const std::string& valor) {
    // The row is added before the duplicate test below, so a field left out of the saved text
    // still appears in the window.
    Linhas.push_back({topo, rotulo, valor});
    // An unlabelled field (answers without a label table) is logged by its
    // value: an empty label "occurs" in any text and would drop them all.
    if (!rotulo.empty() && TextoLog.find(rotulo) != std::string::npos) return;
    // The separator goes before each entry except the first, so the text has no trailing line
    // break; SalvarLog adds that one.
    if (!TextoLog.empty()) TextoLog += "\r\n";
    // With a label the entry reads like "Código de retorno : 08000". The search above is
    // case-sensitive, so "Mensagem SEFAZ" is not mistaken for the end of "Código da mensagem
    // SEFAZ" and both entries are kept.
    TextoLog += rotulo.empty() ? valor : rotulo + " : " + valor;
}

bool TRespostaSAT::MontarCampos(const std::string& nomeFuncao, const std::string& resposta) {
    const auto campos = SepararRetornoSAT(resposta);
    // Everything below reads campos[1], the return code, so this test must come first.
    if (campos.size() < 2) return false;
    // Ten rows take 10 * 26 = 260 pixels and fit the window's 261-pixel scroll box. An eleventh
    // makes 286 and brings in the vertical scroll bar, and from there the window is 18 pixels
    // wider.
    Largura = campos.size() > 10 ? 525 : 507;
    // A return code ending in 99 counts as a generic error for whatever operation: "06099" does,
    // "06010" does not. The size test keeps the subtraction from wrapping around on a code shorter
    // than two characters.
    const bool erroGenerico = campos[1].size() >= 2 && campos[1].substr(campos[1].size() - 2) == "99";
    // A rejected sale ends in a message box, before any row or log text is created, and the false
    // result keeps the window from opening.
    if (nomeFuncao == "EnviarDadosVenda" && campos[1] == "06010") {
        // The third field holds the rejection code: "1459" adds "Rejeição: Código do produto ou
        // serviço em branco". When the field is missing or its code unknown, the box shows just
        // the first sentence.
        const std::string mensagem = campos.size() > 2 ? MensagemRejeicao(campos[2]) : "";
        foundation::ExibirMensagem("Não foi possível emitir o cupom fiscal eletrônico!\r" + mensagem,
                                   foundation::ui::TipoMensagem::Erro, foundation::ui::BotoesMensagem::Ok);
        return false;
    }
    for (size_t i = 0; i < campos.size(); ++i) {
        // Fields are counted from 0 here but labels from 1. The third field has i = 2, so it gets
        // label 3, "Mensagem de retorno", and starts at 2 * 26 = 52 pixels.
        const int indice = static_cast<int>(i) + 1;
        AdicionarLinha(static_cast<int>(i) * kAlturaLinha, RotuloCampo(nomeFuncao, indice, erroGenerico), campos[i]);
    }
    return true;
}

void TRespostaSAT::SalvarLog() {
    namespace fs = std::filesystem;
    // The folder function already ends its path with a separator, so none is added before the
    // name.
    const std::string pasta = platform::ProgramFolderWithSeparator() + "LOGSAT/";
    try {
        // The name changes once per second, so two saves within the same second reach the same
        // file.
        const std::string arquivo = "LOGSAT" + foundation::FormatDateTime("ddmmyyyyhhnnss", foundation::Clock::Now()) + ".LOG";
        std::error_code erro;
        // The error_code overload does not throw for a folder that cannot be created. The outcome
        // is judged by the directory test that follows, which also accepts a folder that was there
        // before.
        fs::create_directories(pasta, erro);
        if (!fs::is_directory(pasta)) {
            foundation::ui::GetUserInterface()->ShowStandardMessage(
                "Diretório de armazenamento de Logs não encontrado: \r\"" + pasta + "\"",
                foundation::ui::TipoMensagem::Alerta);
            // The user has already been told, so this leaves without the success message and
            // without going through the catch.
            return;
        }
        // Append mode keeps an earlier save under the same name. Binary mode writes "\r\n" as it
        // stands; in text mode Windows would turn it into "\r\r\n".
        std::ofstream f(pasta + arquivo, std::ios::app | std::ios::binary);
        // Raised inside the try on purpose of reaching the catch below, which shows this text to
        // the user as the reason.
        if (!f) throw std::runtime_error("não foi possível abrir " + pasta + arquivo);
        f << "FUNCAO: " << NomeFuncao << "\r\n" << "RESPOSTA: " << TextoLog << "\r\n";
        // Output is buffered, so a write error may surface only at this flush. Closing explicitly
        // before testing the stream is what lets the failure be seen; the destructor would lose
        // it.
        f.close();
        // A write the disk refused (full, gone) is no saved log.
        if (!f) throw std::runtime_error("não foi possível gravar " + pasta + arquivo);
        foundation::ui::GetUserInterface()->ShowStandardMessage("Log " + pasta + arquivo + " salvo com sucesso!",
                                                                foundation::ui::TipoMensagem::Alerta);
    } catch (const std::exception& e) {
        // Failures raised above end in this message and do not leave the method, so the button's
        // click handler needs no handling of its own.
        foundation::ui::GetUserInterface()->ShowStandardMessage(
            std::string("Não foi possível salvar o Log.\rMotivo: ") + e.what(), foundation::ui::TipoMensagem::Alerta);
    }
}

}  // namespace devices::sat_mfe
