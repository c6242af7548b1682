#pragma once

namespace fw {

// Root of the component classes; handlers receive their sender as a TObject*.
class TObject {
  public:
    virtual ~TObject() = default;
};

}  // namespace fw
