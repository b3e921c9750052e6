/*
 * Builds the menu entries that open the seven registry windows. Each entry pairs an action name
 * with a factory that wraps a registry configuration in a new RegistryScreen, and with the
 * placement of the window. The configuration function runs only when the factory is called, so
 * each opening builds its own configuration.
 */
#include "registries/registryscreens.h"

#include "platform/ui/registryscreen.h"
#include "registries/customers.h"
#include "registries/lookups.h"
#include "registries/staff.h"

QList<ScreenEntry> RegistryScreens()
{
    using P = ScreenPlacement;
    struct Entry {
        const char* action;
        RegistryConfig (*config)();
        P placement;
    };
    QList<ScreenEntry> screens;
    // The customer window moves itself to the top left of the frame; the staff windows open centred.
    for (const Entry& e : {Entry{"actDrugTypes", DrugTypesRegistry, P::Cascade},
                           Entry{"actUsage", UsageMethodsRegistry, P::Cascade},
                           Entry{"actDiseases", DiseasesRegistry, P::Cascade},
                           Entry{"actSuppliers", SuppliersRegistry, P::Cascade},
                           Entry{"actCustomer", CustomersRegistry, P::Cascade},
                           Entry{"actDoctors", DoctorsRegistry, P::Centred},
                           Entry{"actEmployees", EmployeesRegistry, P::Centred}}) {
        // The function pointer is copied out so the lambda captures it by value; the entry itself
        // lives only for this pass of the loop.
        const auto config = e.config;
        screens.append({QString::fromLatin1(e.action), [config] { return new RegistryScreen(config()); }, e.placement});
    }
    return screens;
}
