// hidapi's C interface, answered by the simulated keyboard.
#include "SimDevice.h"

#include <hidapi/hidapi.h>

extern "C" {

// instance() is called only for its effect, so that the device exists from here on. There is no
// failure to report.
int hid_init(void)
{
    SimDevice::instance();
    return 0;
}

// The keyboard outlives the library's init and exit, as a real one would.
int hid_exit(void) { return 0; }

// The caller owns the returned list and gives it back through hid_free_enumeration().
hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    return SimDevice::instance().enumerate(vendor_id, product_id);
}

// Goes to a static function, so the list is released by the class that made it and no device is
// needed.
void hid_free_enumeration(hid_device_info *devs) { SimDevice::freeEnumeration(devs); }

hid_device *hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t *serial_number)
{
    return SimDevice::instance().open(vendor_id, product_id, serial_number);
}

hid_device *hid_open_path(const char *path) { return SimDevice::instance().open(path); }

int hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    return SimDevice::instance().write(dev, data, length);
}

// Takes its wait from the argument, whereas hid_read() below follows the mode set with
// hid_set_nonblocking(). That is why the two go to separate methods of the device.
int hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    return SimDevice::instance().read(dev, data, length, milliseconds);
}

int hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    return SimDevice::instance().readDefault(dev, data, length);
}

int hid_set_nonblocking(hid_device *dev, int nonblock)
{
    return SimDevice::instance().setNonblocking(dev, nonblock);
}

// The keyboard has no feature or input reports to fetch.
int hid_send_feature_report(hid_device *, const unsigned char *, size_t) { return -1; }

int hid_get_feature_report(hid_device *, unsigned char *, size_t) { return -1; }

int hid_get_input_report(hid_device *, unsigned char *, size_t) { return -1; }

void hid_close(hid_device *dev) { SimDevice::instance().close(dev); }

// In hidapi maxlen counts wide characters, not bytes; this holds for the other string getters too.
int hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return SimDevice::instance().text(dev, SimDevice::Text::Manufacturer, string, maxlen);
}

int hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return SimDevice::instance().text(dev, SimDevice::Text::Product, string, maxlen);
}

int hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    return SimDevice::instance().text(dev, SimDevice::Text::Serial, string, maxlen);
}

// Indexes 1, 2 and 3 give the same texts as the three getters above. Any other index, 0 and
// negative ones included, becomes Indexed, and the number itself is not passed on.
int hid_get_indexed_string(hid_device *dev, int string_index, wchar_t *string, size_t maxlen)
{
    const SimDevice::Text which = string_index == 1   ? SimDevice::Text::Manufacturer
                                  : string_index == 2 ? SimDevice::Text::Product
                                  : string_index == 3 ? SimDevice::Text::Serial
                                                      : SimDevice::Text::Indexed;
    return SimDevice::instance().text(dev, which, string, maxlen);
}

// By hidapi's contract this record belongs to the open device, so the caller must not pass it to
// hid_free_enumeration().
hid_device_info *hid_get_device_info(hid_device *dev) { return SimDevice::instance().deviceInfo(dev); }

const wchar_t *hid_error(hid_device *dev) { return SimDevice::instance().error(dev); }

// The record is static because the caller gets a pointer to it. Its numbers come from the header
// this was built with, so a program built with the same header finds the versions equal.
const hid_api_version *hid_version(void)
{
    static const hid_api_version version = {HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR,
                                            HID_API_VERSION_PATCH};
    return &version;
}

const char *hid_version_str(void) { return HID_API_VERSION_STR; }

} // extern "C"
