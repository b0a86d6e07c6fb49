/*
 * Checks XML text with libxml2 and hands back its errors as text. The schema is fetched first,
 * from a cache shared by the whole process and guarded by a mutex; the text is then parsed, and
 * only a parsed document is validated. Both steps append to one string through the same callback.
 * A schema that cannot be loaded throws instead.
 */
#include "support/xml_schema.h"

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

namespace testsupport {
namespace {

void CollectError(void* context, xmlErrorPtr error) {
    auto* out = static_cast<std::string*>(context);
    if (!error || !error->message) return;
    *out += "line " + std::to_string(error->line) + ": " + error->message;
    // Puts a line break after a message that lacks one, so that errors do not run together.
    if (out->empty() || out->back() != '\n') *out += '\n';
}

struct SchemaDeleter {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
};

// The cache keeps ownership, so callers must not free the pointer. A failed parse throws before
// the insert, and the next call tries again.
xmlSchema* LoadSchema(const std::string& schema_file) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<xmlSchema, SchemaDeleter>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = cache.find(schema_file);
    if (found != cache.end()) return found->second.get();

    const std::string path = std::string(NFCE_XSD_DIR) + "/" + schema_file;
    std::string errors;
    xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(path.c_str());
    if (!parser) throw std::runtime_error("cannot open schema " + path);
    xmlSchemaSetParserStructuredErrors(parser, CollectError, &errors);
    xmlSchema* schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema) throw std::runtime_error("cannot parse schema " + path + ":\n" + errors);
    cache.emplace(schema_file, std::unique_ptr<xmlSchema, SchemaDeleter>(schema));
    return schema;
}

}  // namespace

std::string ValidateAgainstSchema(const std::string& xml_text, const std::string& schema_file) {
    xmlSchema* schema = LoadSchema(schema_file);

    std::string errors;
    // The parser reports through the thread's structured error handler.
    xmlSetStructuredErrorFunc(&errors, CollectError);
    xmlDoc* document = xmlReadMemory(xml_text.data(), static_cast<int>(xml_text.size()), "document.xml", nullptr,
                                     XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!document) return errors.empty() ? std::string("not well-formed\n") : errors;

    xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(validator, CollectError, &errors);
    int rc = xmlSchemaValidateDoc(validator, document);
    xmlSchemaFreeValidCtxt(validator);
    xmlFreeDoc(document);
    // An empty text means valid, so a failure that reported no message needs one here.
    if (rc != 0 && errors.empty()) errors = "validation failed (code " + std::to_string(rc) + ")\n";
    return errors;
}

}  // namespace testsupport
