#pragma once
#include <filesystem>
#include <string>

namespace foundation {
class SqlConnection;
}

namespace emission {

// File name of the NFC-e signer program in the program folder (and in the
// program's data folder, where a package that ships one puts it).
extern const char* const kAssinadorNFCe;
// Sub-folder of the program folder (and of the data folder) with the
// NF-e / NFC-e schema set.
extern const char* const kPastaEsquemas;
// Suffix of the version file that sits next to each shipped program and
// holds its version as four dot-separated numbers ("1.0.0.0").
extern const char* const kSufixoVersao;

// Kind of a shipped file: a program is written with its version file and
// made executable; a text is copied as it stands.
enum class TipoRecurso { Executavel, Texto };

// Keeps the support files beside the program present and current. They
// are shipped in the program's data folder (<program folder>/data: the
// schema set, and the signer program with its version file when a package
// supplies one; the build does not); this class copies what is missing or
// outdated into the program folder, where the engine and the signer look
// for them.
class TAtualizarNFe {
public:
    TAtualizarNFe(foundation::SqlConnection& conexao, std::string codEmpresa);

    // Creates Temp/, installs the signer program and the schema set.
    void Atualizar();
    // Native libraries (receipt printers, SAT, OpenSSL, libxml2) come from
    // the system's packages here and are loaded by their library names:
    // there is nothing to write, so this does nothing for any name.
    void InstalarDLLs(const std::string& recurso = "");
    // Writes the program when forced, missing, different from the shipped
    // copy, or of another version than the one recorded in VersaoExeZyn,
    // and logs what it wrote with the versions of both files. With no
    // program shipped in the data folder the program folder's one is left
    // as it is, whatever its version. Raises "Efetue a atualização da base de dados." when that table or
    // its column cannot be read, and "Falha ao copiar <path> para o
    // diretório." when the program is still missing afterwards.
    void InstalarExecutavel(const std::string& tipo, const std::string& recurso,
                            const std::filesystem::path& destino, bool forcar);
    // Copies the shipped file `recurso` (a path relative to the data
    // folder) to `destino` when the target is missing or `forcar` is set;
    // an existing target without `forcar` is left alone.
    void ExtrairRecurso(const std::filesystem::path& destino, const std::string& recurso, bool forcar,
                        TipoRecurso tipo);
    // Creates the folder of `destino` (and its parents) when missing.
    static void CriarDiretorio(const std::filesystem::path& destino);
    // The version in the file next to the program ("<program>.version"),
    // four dot-separated numbers; "" when there is none.
    static std::string VersaoArquivo(const std::filesystem::path& executavel);
    // The kind's column ("VersaoExe" + tipo) of VersaoExeZyn; "" without a row.
    std::string VersaoExeBanco(const std::string& tipo);
    // PARANFSE.PREFEITURA of the company; 0 without a row or when it is
    // not a whole number.
    int Prefeitura();

    // <program folder>/data.
    static std::filesystem::path PastaDados();

private:
    foundation::SqlConnection& conexao_;
    std::string codEmpresa_;
};

}  // namespace emission
