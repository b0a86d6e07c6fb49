#pragma once
#include <memory>
#include <mutex>

namespace foundation::pdv {

// Process-wide holder of one optional object of the point-of-sale layer.
template <class T>
class Registro {
public:
    static std::shared_ptr<T> Obter() {
        std::lock_guard lock(mutex());
        return valor();
    }
    static void Definir(std::shared_ptr<T> novo) {
        std::lock_guard lock(mutex());
        valor() = std::move(novo);
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<T>& valor() {
        static std::shared_ptr<T> v;
        return v;
    }
};

}  // namespace foundation::pdv
