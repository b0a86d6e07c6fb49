#pragma once
// A QApplication for the whole test program (offscreen in CTest), made
// before the first test and ended after the last. A test program includes
// this header once and registers it with one line:
//   const auto* const kAmbiente = testing::AddGlobalTestEnvironment(new testsupport::AmbienteQt);
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace testsupport {

class AmbienteQt : public testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char nome_[16] = "teste";
    char* argv_[2] = {nome_, nullptr};
    std::unique_ptr<QApplication> app_;
};

}  // namespace testsupport
