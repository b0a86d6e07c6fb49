#include "emission/documents/validar_xml.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include "emission/config_ecf.h"
#include "foundation/database/sql_connection.h"
#include "foundation/database/sql_query.h"
#include "foundation/logging/logs.h"
#include "foundation/util/paths.h"

namespace emission {

namespace {

constexpr const char* kClasse = "TClassGerarXmlNFCe";

// The first error libxml2 reports, with its position.
struct PrimeiroErro {
    bool houve = false;
    std::string mensagem;
    int linha = 0;
    int coluna = 0;
};

void ColetarErro(void* contexto, xmlErrorPtr erro) {
    auto* primeiro = static_cast<PrimeiroErro*>(contexto);
    if (!erro || primeiro->houve) return;
    primeiro->houve = true;
    primeiro->mensagem = erro->message ? erro->message : "erro desconhecido";
    while (!primeiro->mensagem.empty() && (primeiro->mensagem.back() == '\n' || primeiro->mensagem.back() == '\r'))
        primeiro->mensagem.pop_back();
    primeiro->linha = erro->line;
    primeiro->coluna = erro->int2;
}

// Routes the thread's libxml2 reports to `destino` for the object's life.
class ErrosDaThread {
public:
    explicit ErrosDaThread(PrimeiroErro& destino) { xmlSetStructuredErrorFunc(&destino, ColetarErro); }
    ~ErrosDaThread() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ErrosDaThread(const ErrosDaThread&) = delete;
    ErrosDaThread& operator=(const ErrosDaThread&) = delete;
};

std::string EscaparAtributo(const std::string& texto) {
    std::string saida;
    for (char c : texto) {
        switch (c) {
            case '&': saida += "&amp;"; break;
            case '<': saida += "&lt;"; break;
            case '"': saida += "&quot;"; break;
            default: saida += c;
        }
    }
    return saida;
}

std::string ComoURI(const std::string& caminho) {
    const std::string normal = std::filesystem::path(caminho).lexically_normal().string();
    xmlChar* uri = xmlPathToURI(reinterpret_cast<const xmlChar*>(normal.c_str()));
    if (!uri) return normal;
    std::string texto(reinterpret_cast<const char*>(uri));
    xmlFree(uri);
    return texto;
}

struct LiberarSchema {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};
struct LiberarDocumento {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// One schema of the namespace made of every listed file, in order, as the
// schema cache of the platform the system was written for gathers them.
std::unique_ptr<xmlSchema, LiberarSchema> CarregarSchemas(const std::vector<std::string>& arquivos,
                                                          const std::string& ns, PrimeiroErro& erro) {
    std::string texto = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"" +
                        EscaparAtributo(ns) + "\" elementFormDefault=\"qualified\">\n";
    for (const auto& arquivo : arquivos) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(arquivo, ec)) {
            erro = {true, "o arquivo " + arquivo + " não foi encontrado", 0, 0};
            return nullptr;
        }
        texto += "  <xs:include schemaLocation=\"" + EscaparAtributo(ComoURI(arquivo)) + "\"/>\n";
    }
    texto += "</xs:schema>\n";

    xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(texto.data(), static_cast<int>(texto.size()));
    if (!parser) {
        erro = {true, "memória insuficiente", 0, 0};
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(parser, ColetarErro, &erro);
    std::unique_ptr<xmlSchema, LiberarSchema> schema(xmlSchemaParse(parser));
    xmlSchemaFreeParserCtxt(parser);
    if (!schema && !erro.houve) erro = {true, "o conjunto de XSD não pôde ser lido", 0, 0};
    if (erro.houve) schema.reset();
    return schema;
}

// Compiled schema sets kept for the process: compiling the NF-e schemas
// costs far more than validating a note. A set is compiled again when a
// file of the folders it comes from changes (the support-file installer
// may replace them), since the listed files include others beside them.
std::string EstadoDasPastas(const std::vector<std::string>& arquivos) {
    std::string estado;
    std::vector<std::filesystem::path> pastas;
    for (const auto& arquivo : arquivos) {
        std::filesystem::path pasta = std::filesystem::path(arquivo).parent_path();
        if (std::find(pastas.begin(), pastas.end(), pasta) != pastas.end()) continue;
        pastas.push_back(pasta);
        std::error_code ec;
        for (std::filesystem::directory_iterator it(pasta.empty() ? "." : pasta, ec), fim; !ec && it != fim;
             it.increment(ec)) {
            std::error_code ec2;
            const auto quando = std::filesystem::last_write_time(it->path(), ec2).time_since_epoch().count();
            const auto tamanho = it->is_regular_file(ec2) ? std::filesystem::file_size(it->path(), ec2) : 0;
            estado += it->path().string() + '|' + std::to_string(quando) + '|' + std::to_string(tamanho) + '\n';
        }
    }
    return estado;
}

//
// `unidade` names the caller's unit of work (0: none): within one unit (a
// regeneration's batch of notes) the folders are looked at once, by its
// first note, and its later notes take the set found then.
std::shared_ptr<xmlSchema> SchemasCompilados(const std::vector<std::string>& arquivos, const std::string& ns,
                                             uint64_t unidade, PrimeiroErro& erro) {
    struct Compilado {
        std::string estado;
        uint64_t unidade = 0;  // the unit of work that last found the folders unchanged
        std::shared_ptr<xmlSchema> schema;
    };
    static std::mutex mutex;
    static std::map<std::pair<std::vector<std::string>, std::string>, Compilado> compilados;
    if (unidade != 0) {
        std::lock_guard lock(mutex);
        auto it = compilados.find({arquivos, ns});
        if (it != compilados.end() && it->second.unidade == unidade) return it->second.schema;
    }
    const std::string estado = EstadoDasPastas(arquivos);
    {
        std::lock_guard lock(mutex);
        auto it = compilados.find({arquivos, ns});
        if (it != compilados.end() && it->second.estado == estado) {
            it->second.unidade = unidade;
            return it->second.schema;
        }
    }
    std::shared_ptr<xmlSchema> schema(CarregarSchemas(arquivos, ns, erro).release(), LiberarSchema{});
    if (schema) {
        std::lock_guard lock(mutex);
        compilados[{arquivos, ns}] = {estado, unidade, schema};
    }
    return schema;
}

std::string LinhaDoArquivo(const std::string& arquivo, int numero) {
    std::ifstream entrada(arquivo, std::ios::binary);
    std::string linha;
    for (int i = 1; i <= numero && std::getline(entrada, linha); ++i) {
        if (i == numero) {
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            return linha;
        }
    }
    return {};
}

}  // namespace

std::string VersaoValidadorXML() { return LIBXML_DOTTED_VERSION; }

std::string FValidarXML(foundation::SqlConnection& conexao, const std::string& tipoArquivo,
                        const std::string& codEmpresa, const std::string& nomeArquivo, bool gerarLog) {
    foundation::IniciarLog("NFe", gerarLog ? "S" : "N");
    auto& log = foundation::GetLog();

    std::string diretorioXSD, diretorioXML, portalFiscal, versaoLayout;
    {
        foundation::SqlQuery query(conexao,
                                   "Select DiretorioXSD, DiretorioXML, PortalFiscal, VersaoLayout, GerarLog From ParaNFCE "
                                   "Where CodEmpresa = :PCodEmpresa");
        query.ParamByName("PCodEmpresa").SetString(codEmpresa);
        query.Open();
        if (!query.Eof()) {
            diretorioXSD = query.FieldByName("DiretorioXSD").AsString();
            diretorioXML = query.FieldByName("DiretorioXML").AsString();
            portalFiscal = query.FieldByName("PortalFiscal").AsString();
            versaoLayout = query.FieldByName("VersaoLayout").AsString();
        }
    }
    log.Debug(kClasse, "FValidarXML NomeArquivo: " + nomeArquivo);
    const std::string versao = VersaoValidadorXML();
    log.Debug(kClasse, "MSXML2.XMLSchemaCache Versao: " + versao);

    std::vector<std::string> schemas;
    {
        foundation::SqlQuery query(conexao,
                                   "Select NomeArquivo From ParaNFCeXSD Where TipoArquivo = :TipoArquivo And "
                                   "VersaoXML = :VersaoXML Order By Ordem");
        query.ParamByName("TipoArquivo").SetString(tipoArquivo);
        query.ParamByName("VersaoXML").SetString(versaoLayout);
        for (query.Open(); !query.Eof(); query.Next())
            schemas.push_back(foundation::JoinPath(diretorioXSD, query.FieldByName("NomeArquivo").AsString()));
    }

    xmlInitParser();
    PrimeiroErro erroSchema;
    std::shared_ptr<xmlSchema> schema;
    {
        ErrosDaThread desvio(erroSchema);
        schema = SchemasCompilados(schemas, portalFiscal, conexao.UnitOfWorkId(), erroSchema);
    }
    if (!schema) {
        const std::string resultado = "Erro ao carregar os XSD's: " + erroSchema.mensagem;
        log.Erro(kClasse, resultado);
        return resultado;
    }
    log.Debug(kClasse, "FValidarXML Incluido XSDs Tipo: " + tipoArquivo);
    log.Debug(kClasse, "CreateOLEObject MSXML2.DOMDocument." + versao);
    log.Debug(kClasse, "FValidarXML ValidateOnParse");
    log.Debug(kClasse, "FValidarXML ResolveExternals");
    log.Debug(kClasse, "FValidarXML Async");
    log.Debug(kClasse, "FValidarXML Schemas");

    std::string arquivo;
    PrimeiroErro erroCarga;
    std::unique_ptr<xmlDoc, LiberarDocumento> documento;
    try {
        arquivo = PastaArquivosAssinador(diretorioXML) + nomeArquivo;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(arquivo, ec)) {
            erroCarga = {true, "O arquivo " + arquivo + " não foi encontrado.", 0, 0};
        } else {
            ErrosDaThread desvio(erroCarga);
            // No network and no entity expansion: the file is data, not a
            // reference to other documents.
            // Short texts kept inside their nodes: fewer allocations, the same tree to validate.
            documento.reset(xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_COMPACT));
            if (!documento && !erroCarga.houve) erroCarga = {true, "o documento não pôde ser lido", 0, 0};
        }
    } catch (const std::exception& e) {
        erroCarga = {true, e.what(), 0, 0};
    }
    if (!documento) {
        const std::string resultado = "Erro ao carregar o XML. " + erroCarga.mensagem;
        log.Erro(kClasse, "FValidarXML " + resultado);
        return resultado;
    }

    PrimeiroErro erroValidacao;
    xmlSchemaValidCtxtPtr validador = xmlSchemaNewValidCtxt(schema.get());
    int codigo = -1;
    if (validador) {
        xmlSchemaSetValidStructuredErrors(validador, ColetarErro, &erroValidacao);
        codigo = xmlSchemaValidateDoc(validador, documento.get());
        xmlSchemaFreeValidCtxt(validador);
    }
    if (codigo == 0) return {};
    if (!erroValidacao.houve) erroValidacao.mensagem = "falha interna do validador (código " + std::to_string(codigo) + ")";
    return "Erro na linha " + std::to_string(erroValidacao.linha) + ", coluna " + std::to_string(erroValidacao.coluna) +
           ": " + erroValidacao.mensagem + "\r\n" + LinhaDoArquivo(arquivo, erroValidacao.linha);
}

}  // namespace emission
