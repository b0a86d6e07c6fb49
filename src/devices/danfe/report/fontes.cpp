#include "devices/danfe/report/fontes.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <mutex>

namespace devices::relatorio {

namespace {

// Debian's fonts-liberation package.
constexpr const char* kPastaLiberation = "/usr/share/fonts/truetype/liberation";

void RegistrarLiberation() {
    static std::once_flag feito;
    std::call_once(feito, [] {
        std::error_code ec;
        for (const auto& arquivo : std::filesystem::directory_iterator(kPastaLiberation, ec)) {
            const std::string nome = arquivo.path().filename().string();
            if (nome.rfind("Liberation", 0) == 0 && arquivo.path().extension() == ".ttf")
                QFontDatabase::addApplicationFont(QString::fromStdString(arquivo.path().string()));
        }
    });
}

}  // namespace

QFont FonteQt(const Fonte& fonte, double pontosPorMm) {
    RegistrarLiberation();
    QFont f;
    switch (fonte.familia) {
        case Familia::Arial: f.setFamilies(QStringList{"Liberation Sans", "Arial"}); break;
        case Familia::ArialNarrow: f.setFamilies(QStringList{"Liberation Sans Narrow", "Arial Narrow", "Liberation Sans"}); break;
        case Familia::ArialBlack: f.setFamilies(QStringList{"Liberation Sans", "Arial"}); break;
        case Familia::TimesNewRoman: f.setFamilies(QStringList{"Liberation Serif", "Times New Roman"}); break;
    }
    f.setStyleHint(fonte.familia == Familia::TimesNewRoman ? QFont::Serif : QFont::SansSerif);
    const double mm = fonte.pontos * 25.4 / 72.0;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(mm * pontosPorMm))));
    f.setWeight(fonte.familia == Familia::ArialBlack ? QFont::Black : fonte.negrito ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

}  // namespace devices::relatorio
