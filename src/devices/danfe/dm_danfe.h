#pragma once
#include <map>
#include <memory>
#include <string>

#include "devices/danfe/report/data_set.h"
#include "devices/danfe/report/relatorio.h"

// The DANFE data module: the in-memory data sets that the printing code
// fills, the report layouts that read them (each built when first asked
// for), and the PDF exporter. One instance at a time, created and freed
// around each DANFE.
namespace devices::danfe {

// The PDF export settings the printing code sets before each export.
struct TExportadorPdf {
    std::string FileName;
    std::string DefaultPath;
    bool ShowDialog = true;
    bool ShowProgress = true;
    bool OverwritePrompt = false;
    std::string Author = "Quorvix NFC-e";
    std::string Subject = "FastReport PDF export";

    // Prepares the report and writes it to DefaultPath + FileName (or to
    // FileName alone when it already holds a folder). Raises on failure.
    void Exportar(relatorio::TRelatorio& relatorio) const;
    std::string Caminho() const;
};

class TdmDANFE {
public:
    TdmDANFE();
    TdmDANFE(const TdmDANFE&) = delete;
    TdmDANFE& operator=(const TdmDANFE&) = delete;

    relatorio::TDataSet cdsFilial;
    relatorio::TDataSet cdsItensVenda;
    relatorio::TDataSet cdsFormasPagto;
    relatorio::TDataSet cdsInfoNota;
    relatorio::TDataSet cdsTef;
    relatorio::TDataSet cdsCupomVinc;
    relatorio::TDataSet cdsComprovanteTrocaItens;
    relatorio::TDataSet cdsComprovanteCartDigital;
    relatorio::TDataSet cdsCliente;

    TExportadorPdf frxExportadorPDF;

    // A data set by the name the reports know it by; null for another name.
    relatorio::TDataSet* DataSetRelatorio(const std::string& nomeRelatorio);
    // A report of the module by its name (DANFE, DANFECENT, DanfeReduzido,
    // DanfeRedCen); null for a report this module does not hold.
    relatorio::TRelatorio* Relatorio(const std::string& nome);

private:
    void Publicar(std::unique_ptr<relatorio::TRelatorio> relatorio);
    std::map<std::string, std::unique_ptr<relatorio::TRelatorio>> relatorios_;  // those built so far
    bool recibosCriados_ = false;
};

// The process-wide instance: null when none exists.
TdmDANFE* DmDANFE();
// Creates the instance when absent and returns it.
TdmDANFE& CriarDmDANFE();
// Frees the instance when it exists.
void LiberarDmDANFE();

}  // namespace devices::danfe
