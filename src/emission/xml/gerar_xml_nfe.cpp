#include "emission/xml/gerar_xml_nfe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "emission/documents/validar_xml.h"
#include "foundation/util/decimal_format.h"
#include "foundation/util/errors.h"
#include "foundation/util/texto.h"

namespace emission {
namespace {

bool SoDigitos(const std::string& texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ChaveDe44Digitos(const std::string& chave) { return chave.size() == 44 && SoDigitos(chave); }

std::string DoisDigitos(int valor) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", valor % 100);
    return buf;
}

// Reads one UTF-8 character at `pos`; returns its code point and advances
// `pos`. A byte that does not start a valid sequence comes back as itself
// (negative), so it is copied through untouched.
long LerCaractere(const std::string& s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) { ++pos; return b0; }
    int extra = 0;
    long cp = 0;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
    else { ++pos; return -static_cast<long>(b0); }
    if (pos + extra >= s.size()) { ++pos; return -static_cast<long>(b0); }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) { ++pos; return -static_cast<long>(b0); }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

const std::map<long, char>& Substituicoes() {
    static const std::map<long, char> tabela = [] {
        std::map<long, char> t;
        auto par = [&t](const char* acentuadas, char base) {
            const std::string s = acentuadas;
            size_t pos = 0;
            while (pos < s.size()) t[LerCaractere(s, pos)] = base;
        };
        par("àáâãäå", 'a');
        par("èéêë", 'e');
        par("ìíîï", 'i');
        par("òóôõö", 'o');
        par("ùúûü", 'u');
        par("ç", 'c');
        par("ýÿ", 'y');
        par("ñ", 'n');
        par("ÀÁÂÃÄÅ", 'A');
        par("ÈÉÊË", 'E');
        par("ÌÍÎÏ", 'I');
        par("ÒÓÔÕÖ", 'O');
        par("ÙÚÛÜ", 'U');
        par("Ç", 'C');
        par("ÝŸ", 'Y');
        par("Ñ", 'N');
        par("€", 'C');
        return t;
    }();
    return tabela;
}

const std::set<long>& Descartados() {
    static const std::set<long> conjunto = [] {
        std::set<long> c;
        const std::string s = "&;\"'ØøÐÞþðÆßæ¼½¡¾£©¥®§ª¤²¦³«¹¬¯µº¶´·¨°±¸»¿×¢÷“”";
        size_t pos = 0;
        while (pos < s.size()) c.insert(LerCaractere(s, pos));
        c.insert(31);
        return c;
    }();
    return conjunto;
}

}  // namespace

// --- elements -------------------------------------------------------------

pugi::xml_node TClassGerarXmlNfe::CriarNo(pugi::xml_document& documento, const std::string& nome) {
    return documento.append_child(nome.c_str());
}

void TClassGerarXmlNfe::AdicionarNo(pugi::xml_node pai, pugi::xml_node filho) { pai.append_move(filho); }

void TClassGerarXmlNfe::AdicionarAtributo(pugi::xml_node elemento, const std::string& nome,
                                          const std::string& valor) {
    elemento.append_attribute(nome.c_str()).set_value(valor.c_str());
}

int TClassGerarXmlNfe::ItemEmMontagem(const pugi::xml_document& documento) {
    return documento.child("det").attribute("nItem").as_int();
}

void TClassGerarXmlNfe::AdicionarTag(pugi::xml_node pai, const std::string& nome, const std::string& valor,
                                     bool gravarZero, bool gravarVazio) {
    static const std::array<std::string, 6> semprePresentes = {"cEANTrib", "cEAN", "IE",
                                                               "CNPJ", "CPF", "idEstrangeiro"};
    const bool excecao = std::find(semprePresentes.begin(), semprePresentes.end(), nome) != semprePresentes.end();
    if ((valor.empty() || valor == "0.000") && !excecao) return;
    if (valor == "0.00" && !gravarZero) return;
    const std::string aparado = foundation::Trim(valor);
    if (aparado.empty() && !gravarVazio) return;
    pugi::xml_node elemento = pai.append_child(nome.c_str());
    if (!aparado.empty()) elemento.append_child(pugi::node_pcdata).set_value(aparado.c_str());
}

// --- numbers --------------------------------------------------------------

std::string TClassGerarXmlNfe::FormatarDecimal(int decimais, double valor) {
    return foundation::FormatarDecimal(decimais, valor);
}

double TClassGerarXmlNfe::TruncarDecimais(int decimais, double valor) {
    return foundation::TruncarDecimais(decimais, valor);
}

// --- dates ----------------------------------------------------------------

std::string TClassGerarXmlNfe::FormatarData(const foundation::DateTime& data) {
    if (data.IsNull()) return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", data.Year(), data.Month(), data.Day());
    return buf;
}

foundation::DateTime TClassGerarXmlNfe::ConverterDataHoraXML(const std::string& texto) {
    const auto invalida = [&texto]() { return foundation::Erro("'" + texto + "' não é uma data e hora válida"); };
    auto numero = [&](size_t inicio, size_t tamanho) {
        if (texto.size() < inicio + tamanho) throw invalida();
        const std::string parte = texto.substr(inicio, tamanho);
        if (!SoDigitos(parte)) throw invalida();
        return std::stoi(parte);
    };
    // yyyy-mm-ddThh:nn:ss[zone], read from fixed positions; the time may
    // be missing (midnight) or stop after the minutes.
    const int ano = numero(0, 4);
    const int mes = numero(5, 2);
    const int dia = numero(8, 2);
    int hora = 0, minuto = 0, segundo = 0;
    const std::string horario = texto.size() > 11 ? foundation::Trim(texto.substr(11, 8)) : "";
    if (!horario.empty()) {
        if (horario.size() != 5 && horario.size() != 8) throw invalida();
        if (horario[2] != ':' || (horario.size() == 8 && horario[5] != ':')) throw invalida();
        hora = numero(11, 2);
        minuto = numero(14, 2);
        if (horario.size() == 8) segundo = numero(17, 2);
    }
    if (!foundation::DateTime::IsValid(ano, mes, dia, hora, minuto, segundo)) throw invalida();
    return foundation::DateTime::FromParts(ano, mes, dia, hora, minuto, segundo);
}

// --- texts ----------------------------------------------------------------

std::string TClassGerarXmlNfe::SomenteNumeros(const std::string& texto) {
    std::string saida;
    for (char c : texto) {
        if (c >= '0' && c <= '9') saida += c;
    }
    return saida;
}

std::string TClassGerarXmlNfe::RemoverZerosEsquerda(const std::string& texto) {
    size_t inicio = 0;
    while (inicio < texto.size() && (texto[inicio] < '1' || texto[inicio] > '9')) ++inicio;
    return texto.substr(inicio);
}

std::string TClassGerarXmlNfe::RemoverAcentos(const std::string& texto) {
    const std::string s = foundation::Trim(texto);
    const auto& substituicoes = Substituicoes();
    const auto& descartados = Descartados();
    std::string saida;
    saida.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t inicio = pos;
        const long c = LerCaractere(s, pos);
        if (auto it = substituicoes.find(c); it != substituicoes.end()) {
            saida += it->second;
        } else if (!descartados.count(c)) {
            saida.append(s, inicio, pos - inicio);
        }
    }
    return saida;
}

std::string TClassGerarXmlNfe::TextoEntreTags(const std::string& abre, const std::string& fecha,
                                              const std::string& texto, const std::string& seAusente) {
    const size_t posAbre = texto.find(abre);
    const size_t posFecha = texto.find(fecha);
    if (posAbre == std::string::npos || posFecha == std::string::npos) return seAusente;
    const size_t inicio = posAbre + abre.size();
    if (posFecha <= inicio) return "";
    return texto.substr(inicio, posFecha - inicio);
}

// --- access key -----------------------------------------------------------

std::string TClassGerarXmlNfe::DigitoVerificadorChave(const std::string& chave) {
    const std::string k = foundation::Trim(chave);
    long soma = 0;
    int peso = 2;
    for (auto it = k.rbegin(); it != k.rend(); ++it) {
        if (*it < '0' || *it > '9') {
            throw foundation::Erro("Chave de acesso com caractere não numérico: \"" + chave + "\"");
        }
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const long resto = soma % 11;
    if (resto == 0 || resto == 1) return "0";
    return std::to_string(11 - resto);
}

std::string TClassGerarXmlNfe::RecalcularChave(const std::string& chave, const std::string& tipoEmissao) {
    if (!ChaveDe44Digitos(chave)) throw foundation::Erro("Chave de acesso inválida: \"" + chave + "\"");
    if (tipoEmissao.size() != 1 || !SoDigitos(tipoEmissao)) {
        throw foundation::Erro("Tipo de emissão inválido para a chave de acesso: \"" + tipoEmissao + "\"");
    }
    const std::string base = chave.substr(0, 34) + tipoEmissao + chave.substr(35, 8);
    return base + DigitoVerificadorChave(base);
}

std::string TClassGerarXmlNfe::CorrigirChaveAcesso(const std::string& chave, const std::string& cnpj,
                                                   const foundation::DateTime& dataEmissao) {
    if (!ChaveDe44Digitos(chave)) throw foundation::Erro("Chave de acesso inválida: \"" + chave + "\"");
    if (cnpj.size() != 14 || !SoDigitos(cnpj)) {
        throw foundation::Erro("CNPJ inválido para a chave de acesso: \"" + cnpj + "\"");
    }
    if (dataEmissao.IsNull()) throw foundation::Erro("Data de emissão não informada para a chave de acesso.");
    std::string resultado = chave;
    const std::string aamm = DoisDigitos(dataEmissao.Year()) + DoisDigitos(dataEmissao.Month());
    if (resultado.substr(2, 4) != aamm) {
        const std::string base = resultado.substr(0, 2) + aamm + resultado.substr(6, 37);
        resultado = base + DigitoVerificadorChave(base);
    }
    if (resultado.substr(6, 14) != cnpj) {
        const std::string base = resultado.substr(0, 6) + cnpj + resultado.substr(20, 23);
        resultado = base + DigitoVerificadorChave(base);
    }
    return resultado;
}

std::string TClassGerarXmlNfe::FormatarChaveAcesso(const std::string& chave) {
    std::string saida;
    for (size_t i = 0; i < chave.size(); ++i) {
        if (i > 0 && i % 4 == 0 && i <= 40) saida += ' ';
        saida += chave[i];
    }
    return saida;
}

int TClassGerarXmlNfe::CodigoIBGEUF(const std::string& uf) {
    static const std::map<std::string, int> codigos = {
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
        {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
        {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
        {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    const auto it = codigos.find(uf);
    return it == codigos.end() ? 0 : it->second;
}

std::string TClassGerarXmlNfe::ValidarGTIN(bool usarAlternativo, const std::string& codigo,
                                           const std::string& alternativo) {
    const std::string& escolhido = usarAlternativo ? alternativo : codigo;
    const size_t n = escolhido.size();
    if ((n == 8 || n == 12 || n == 13 || n == 14) && SoDigitos(escolhido)) return escolhido;
    return "";
}

// --- SEFAZ status codes ---------------------------------------------------

bool TClassGerarXmlNfe::CStatAutorizado(const std::string& cStat) { return cStat == "100" || cStat == "150"; }

bool TClassGerarXmlNfe::NotaAutorizada(const std::string& cStat) { return CStatAutorizado(cStat); }

bool TClassGerarXmlNfe::CStatDenegado(const std::string& cStat) {
    return cStat == "301" || cStat == "302" || cStat == "303";
}

std::string TClassGerarXmlNfe::CStatEvento(const std::string& resposta) {
    const size_t inicio = resposta.find("<retEvento");
    const std::string trecho = inicio == std::string::npos ? resposta : resposta.substr(inicio);
    return TextoEntreTags("<cStat>", "</cStat>", trecho);
}

bool TClassGerarXmlNfe::EventoRegistrado(const std::string& resposta) {
    const std::string cStat = CStatEvento(resposta);
    return cStat == "135" || cStat == "101";
}

// --- files and platform ---------------------------------------------------

void TClassGerarXmlNfe::RemoverXmlnsVazio(const std::filesystem::path& arquivo) {
    std::string conteudo;
    {
        std::ifstream entrada(arquivo, std::ios::binary);
        if (!entrada) throw foundation::Erro("Não foi possível abrir o arquivo " + arquivo.string() + ".");
        std::ostringstream buffer;
        buffer << entrada.rdbuf();
        conteudo = buffer.str();
    }
    static const std::string vazio = "xmlns=\"\"";
    std::string saida;
    saida.reserve(conteudo.size());
    size_t pos = 0;
    for (size_t achado; (achado = conteudo.find(vazio, pos)) != std::string::npos; pos = achado + vazio.size()) {
        saida.append(conteudo, pos, achado - pos);
    }
    if (pos == 0) return;  // none: the file stays as it is, unwritten
    saida.append(conteudo, pos, std::string::npos);
    std::ofstream saidaArquivo(arquivo, std::ios::binary | std::ios::trunc);
    if (!saidaArquivo || !saidaArquivo.write(saida.data(), static_cast<std::streamsize>(saida.size()))) {
        throw foundation::Erro("Não foi possível gravar o arquivo " + arquivo.string() + ".");
    }
}

std::string TClassGerarXmlNfe::VersaoMSXML() { return VersaoValidadorXML(); }

void TClassGerarXmlNfe::ApagarArquivo(const std::filesystem::path& arquivo) {
    std::error_code ec;
    std::filesystem::remove(arquivo, ec);
}

}  // namespace emission
