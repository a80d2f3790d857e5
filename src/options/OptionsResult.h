// How the settings sheet was closed.
#pragma once

namespace corvane {

struct OptionsResult {
    bool accepted = false;       // closed with OK (the configuration file has been written)
    bool routesChanged = false;  // the routing page saved changed route items
};

}  // namespace corvane
