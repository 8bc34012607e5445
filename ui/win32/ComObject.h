// IUnknown for the windows' own COM objects (a drag's data, a drop target): reference counted,
// made with new, deleted by their last Release.
#pragma once

#include "WindowsHeaders.h"
// after windows.h, which it needs
#include <ole2.h>

#include <atomic>

namespace kelvorn_ui {

template <class Interface>
class TComObject : public Interface {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == __uuidof(Interface)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual ~TComObject() = default;

  private:
    std::atomic<ULONG> references_{1};
};

}  // namespace kelvorn_ui
