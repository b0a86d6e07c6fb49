/*
 * Turns libxml2's error records into single-line messages and validates XML text against a schema
 * file. A schema that cannot be loaded throws, while a fault in the document comes back as text.
 */
#include "xml_text.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include "fatal.h"

namespace standin {

namespace {

// Line breaks at the end are cut and inner ones become spaces. The line prefix is left out when
// libxml2 gives no line number.
std::string OneLine(const xmlError* error) {
    if (!error || !error->message) return "erro desconhecido";
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    for (char& c : message) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return error->line > 0 ? "linha " + std::to_string(error->line) + ": " + message : message;
}

// Called once per error. Later ones are dropped, as they often just follow from the first.
void KeepFirst(void* data, xmlErrorPtr error) {
    auto* first = static_cast<std::string*>(data);
    if (first->empty()) *first = OneLine(error);
}

}  // namespace

std::string LastXmlError() { return OneLine(xmlGetLastError()); }

std::string SchemaProblem(const std::string& xml, const fs::path& schemaFile) {
    std::string parserProblem;
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaFile.c_str());
    if (!parser) throw Fatal("Não foi possível carregar o schema " + schemaFile.string());
    xmlSchemaSetParserStructuredErrors(parser, KeepFirst, &parserProblem);
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // The parsed schema does not depend on this context, and any message is already copied into
    // parserProblem.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) throw Fatal("Não foi possível carregar o schema " + schemaFile.string() + ": " + parserProblem);

    std::string problem;
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        problem = LastXmlError();
    } else {
        xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(validator, KeepFirst, &problem);
        int rc = xmlSchemaValidateDoc(validator, doc);
        // An empty result means valid, so a failure without a message needs a text of its own.
        if (rc != 0 && problem.empty()) problem = "documento inválido";
        xmlSchemaFreeValidCtxt(validator);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    return problem;
}

}  // namespace standin
