#pragma once
#include <string>

#include <pugixml.hpp>

namespace foundation {
class SqlConnection;
class SqlQuery;
}  // namespace foundation

namespace emission {

// The note's infRespTec group: who is technically responsible for the
// issuing software, and the CSRT hash binding it to the note.
struct GrupoResponsavelTecnico {
    // Appends infRespTec to `infNFe` when the technical note's date is
    // reached, the branch's state is listed in PARADIV
    // UF_GERARESPONSAVELTECNICO and DADOSRESPONSAVELTECNICO has its row.
    static void GerarGrupoInfRespTec(foundation::SqlConnection& conexao, pugi::xml_document& documento,
                                     const std::string& chaveAcesso, const std::string& codEmpresa,
                                     foundation::SqlQuery& cabecalho, pugi::xml_node infNFe);
    // hashCSRT: Base64 of the 20-byte SHA-1 of the trimmed CSRT followed by
    // the access key (the text trimmed before hashing).
    static std::string HashCSRT(const std::string& csrt, const std::string& chaveAcesso);
};

}  // namespace emission
