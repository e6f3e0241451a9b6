#pragma once
// Screens the point of sale's configuration opens from its entries, made by the areas that own
// them: each area installs its factory when its routes are registered. Until one is installed
// the entry opens nothing.
#include <QWidget>
#include <functional>

struct PosConfigEntries {
    using ScreenFactory = std::function<QWidget *()>;
    // "Printer Manager".
    static ScreenFactory &printerManagerFactory();
    // "Loyalty Program" and "Vouchers".
    static ScreenFactory &loyaltyManagerFactory();
    static ScreenFactory &voucherManagerFactory();
};
