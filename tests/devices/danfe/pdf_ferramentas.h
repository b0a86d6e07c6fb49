#pragma once
// Reading a DANFE PDF back as a person would: its text (pdftotext), its
// pages as pictures (pdftoppm) and the QR code read from them (zbarimg).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace testdanfe {

inline std::string Executar(const std::string& comando) {
    std::string saida;
    if (FILE* p = popen(comando.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
        pclose(p);
    }
    return saida;
}

inline std::string Aspas(const std::string& s) { return "'" + s + "'"; }

// The PDF's text in reading order, lines as laid out.
inline std::string TextoPdf(const std::filesystem::path& pdf) {
    return Executar("pdftotext -layout " + Aspas(pdf.string()) + " - 2>/dev/null");
}

// Page count and size line of pdfinfo ("Pages:", "Page size:").
inline std::string InfoPdf(const std::filesystem::path& pdf) {
    return Executar("pdfinfo -l 1000 " + Aspas(pdf.string()) + " 2>/dev/null");
}

// Every QR code zbarimg reads on the first page rasterised at 200 dpi.
inline std::string QRCodeDaPagina(const std::filesystem::path& pdf) {
    const std::string png = pdf.string() + "-qr";
    Executar("pdftoppm -r 200 -f 1 -l 1 -png " + Aspas(pdf.string()) + " " + Aspas(png));
    std::string lido;
    for (const auto& e : std::filesystem::directory_iterator(pdf.parent_path()))
        if (e.path().string().rfind(png, 0) == 0 && e.path().extension() == ".png")
            lido += Executar("zbarimg --raw -q " + Aspas(e.path().string()) + " 2>/dev/null");
    while (!lido.empty() && (lido.back() == '\n' || lido.back() == '\r')) lido.pop_back();
    return lido;
}

// Text with its runs of blanks made single (line breaks too, with
// `linhas`), so that checks do not depend on where pdftotext puts columns
// or where a long text wraps.
inline std::string Compacto(const std::string& texto, bool linhas = false) {
    std::string s;
    for (char c : texto) {
        if (linhas && (c == '\n' || c == '\r' || c == '\f')) c = ' ';
        if (c == ' ' && !s.empty() && s.back() == ' ') continue;
        s += c;
    }
    return s;
}

// The part is in the text on one line, or, wrapped, over several.
inline bool Contem(const std::string& texto, const std::string& parte) {
    return Compacto(texto).find(Compacto(parte)) != std::string::npos ||
           Compacto(texto, true).find(Compacto(parte, true)) != std::string::npos;
}

// Keeps a copy of a rendered PDF in $DANFE_PASTA_SAIDA, when set, for
// looking at the pages.
inline void GuardarCopia(const std::filesystem::path& pdf, const std::string& nome) {
    if (const char* pasta = std::getenv("DANFE_PASTA_SAIDA")) {
        std::filesystem::create_directories(pasta);
        std::filesystem::copy_file(pdf, std::filesystem::path(pasta) / nome,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace testdanfe
