#include "components/examples/showcaseLinkSetup/showcaseLinkItem.h"

showcaseLinkItem::showcaseLinkItem() = default;
showcaseLinkItem::showcaseLinkItem(const showcaseLinkItem& other) = default;
showcaseLinkItem& showcaseLinkItem::operator=(const showcaseLinkItem& other) = default;
showcaseLinkItem::~showcaseLinkItem() = default;

bool showcaseLinkItem::isValid() const { return id != 0; }
