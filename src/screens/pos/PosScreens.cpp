/*
 * Holds each factory in a function-local static that stays empty until assigned through the
 * returned reference; calling an empty std::function throws, so test it first.
 */
#include "screens/pos/PosScreens.h"

PosScreens::CashUpFactory &PosScreens::cashUpFactory()
{
    static CashUpFactory factory;
    return factory;
}

PosScreens::FloatCalculator &PosScreens::floatCalculator()
{
    static FloatCalculator calculator;
    return calculator;
}

PosScreens::RestaurantFloorFactory &PosScreens::restaurantFloorFactory()
{
    static RestaurantFloorFactory factory;
    return factory;
}

PosScreens::RestaurantCheckoutFactory &PosScreens::restaurantCheckoutFactory()
{
    static RestaurantCheckoutFactory factory;
    return factory;
}
