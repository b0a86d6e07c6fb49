#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/util/date_time.h"

namespace foundation {

// Who writes a log line: the class name of the sending object, or nobody
// (nullptr or an empty name), written "*".
class LogSender {
public:
    LogSender(std::nullptr_t) {}
    LogSender(const char* class_name) : name_(class_name ? class_name : "") {}
    LogSender(std::string class_name) : name_(std::move(class_name)) {}
    LogSender(std::string_view class_name) : name_(class_name) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// One log line (without its line end):
// "yyyy-mm-dd hh:nn:ss TTTTTTTT LEVEL : [Sender padded to 32] message";
// each line break inside the message ("\r\n", "\r", "\n") is written as
// "\n" and an indentation of four blanks.
std::string FormatarLinhaLog(const DateTime& quando, unsigned thread_id, std::string_view nivel,
                             const LogSender& sender, std::string_view mensagem);
// The calling thread's id in the form the lines carry.
unsigned IdThreadAtual();

// The three text loggers write one line per event into files of the folder
// "log" of the program folder, in UTF-8, lines ended by "\n". Each is a
// process-wide instance; every method may be called from any thread (a
// mutex keeps the lines whole and in order) and never raises: a line that
// cannot be written is lost.

// The general file log: "log/Log<name><yyyymmdd>.txt" with the date of the
// line, so it moves to a new file at the first line of a new day.
class TLogArquivo {
public:
    // `nome` empty: the executable's name.
    explicit TLogArquivo(const std::string& nome = "");
    ~TLogArquivo();
    TLogArquivo(const TLogArquivo&) = delete;
    TLogArquivo& operator=(const TLogArquivo&) = delete;

    void Debug(const LogSender& sender, std::string_view mensagem);
    void Info(const LogSender& sender, std::string_view mensagem);
    void Erro(const LogSender& sender, std::string_view mensagem);

    // The file the next line goes to (recomputed on a new day).
    std::filesystem::path NomeArquivo() const;

private:
    void Escrever(std::string_view nivel, const LogSender& sender, std::string_view mensagem);
    mutable std::mutex mutex_;
    std::filesystem::path pasta_;
    std::string nome_;
    DateTime data_arquivo_;
    std::filesystem::path arquivo_;
};

enum class NivelLog { Debug = 0, Info = 1, Alerta = 2, Erro = 3 };

// Common part of TLog and TLogECF: the file of the creation day, kept until
// the logger ends; opening the file is tried up to 16 times.
class LogSerializado {
public:
    LogSerializado(const LogSerializado&) = delete;
    LogSerializado& operator=(const LogSerializado&) = delete;

    void Debug(const LogSender& sender, std::string_view mensagem) { Escrever(NivelLog::Debug, sender, mensagem); }
    void Info(const LogSender& sender, std::string_view mensagem) { Escrever(NivelLog::Info, sender, mensagem); }
    void Alerta(const LogSender& sender, std::string_view mensagem) { Escrever(NivelLog::Alerta, sender, mensagem); }
    void Erro(const LogSender& sender, std::string_view mensagem) { Escrever(NivelLog::Erro, sender, mensagem); }
    void Escrever(NivelLog nivel, const LogSender& sender, std::string_view mensagem);

    const std::filesystem::path& NomeArquivo() const { return arquivo_; }
    bool Habilitado() const { return habilitado_; }

protected:
    // `prefixo` "Log" or "LogECF"; `nome` empty: the executable's name.
    LogSerializado(const char* classe, const char* prefixo, const std::string& nome, bool habilitado);
    ~LogSerializado();

private:
    std::mutex mutex_;
    const char* classe_;
    std::filesystem::path arquivo_;
    bool habilitado_;
};

// The log of the emission engine and the monitor: "log/Log<name><date of
// creation>.txt"; writes only when created enabled (IniciarLog with "S").
class TLog : public LogSerializado {
public:
    TLog(const std::string& nome, bool habilitado) : LogSerializado("TLog", "Log", nome, habilitado) {}
};

// The point-of-sale log: "log/LogECF<name><date of creation>.txt"; always writes.
class TLogECF : public LogSerializado {
public:
    explicit TLogECF(const std::string& nome = "") : LogSerializado("TLogECF", "LogECF", nome, true) {}
};

// The general file log, created on first use under the executable's name.
TLogArquivo& GetLogArquivo();
// Creates the TLog under `nome`, writing when `habilitado` is "S"; nothing
// when it exists already (the first start wins for the rest of the process).
void IniciarLog(const std::string& nome, const std::string& habilitado);
// The TLog; created on first use under the executable's name with writing
// off, so a program that never called IniciarLog writes no TLog file.
TLog& GetLog();
// The point-of-sale log, created on first use under the executable's name.
TLogECF& GetLogECF();

// Ends the three loggers (writing their end markers) so that the next use
// creates them again, e.g. in a program folder a test has redirected. A
// thread still logging meanwhile writes on to the logger it holds, which
// is kept alive; its lines stay in the old file. Also runs when the
// program ends.
void ResetLogsForTests();

}  // namespace foundation
