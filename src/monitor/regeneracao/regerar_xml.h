#pragma once
#include <functional>
#include <string>
#include <vector>

#include "monitor/lista/nota_contingencia.h"

namespace foundation {
class SqlConnection;
}
namespace emission {
struct TConfigECF;
}

namespace monitor {

inline constexpr const char* kCertificadoNaoConfigurado = "Certificado digital não configurado!";
inline constexpr const char* kXmlsGeradosComSucesso =
    "XMLs gerados novamente com sucesso. Clique no botão \"Transmitir\" para enviar as notas selecionadas.";

// The engine's generation of one stored note (the signature of
// TClassGerarXmlNFCe::GerarXMLNFe); tests put another in its place.
using GeradorXml = std::function<void(foundation::SqlConnection&, const std::string& numero, const std::string& serie,
                                      emission::TConfigECF&, std::vector<std::string>& numeros,
                                      std::vector<std::string>& series, std::vector<std::string>& chaves, bool regerar,
                                      bool rejeitada704, std::string& erro)>;

// Writes a note's status letter (the monitor's status writer).
using GravadorStatus =
    std::function<void(foundation::SqlConnection&, const std::string& status, const foundation::TIdentidadeNota& nota)>;

enum class FimRegeneracao { SemCertificado, Concluida, Falhou, NaoIniciada, Interrompida };

// Regenerates and re-signs the marked notes, in list order, for the branch
// of `config`, and puts each back to waiting ("T"). A rejection whose
// readable answer holds "Status: 704" is regenerated as such. The first
// failure stops it with the error dialog naming that note; the end
// without failure shows the success message. Once the program is asked to
// end the signer is not started: it stops there without a message
// (Interrompida). Nothing happens without a certificate (the warning only,
// before anything is taken). `aoIniciar` runs once the work begins (the
// window takes its operation there); when it gives false (the monitor is
// busy) nothing more happens, no message either, and the result is
// NaoIniciada. `aoTerminar` runs with the outcome once the work is done,
// before the closing message: the window ends its operation there and puts
// its list and buttons right, so that the message, left open, holds nothing
// up.
FimRegeneracao RegerarXML(foundation::SqlConnection& conexao, emission::TConfigECF& config,
                          const std::vector<TNotaContingencia>& notas, const GravadorStatus& gravarStatus,
                          GeradorXml gerar = {}, const std::function<bool()>& aoIniciar = {},
                          const std::function<void(FimRegeneracao)>& aoTerminar = {});

}  // namespace monitor
