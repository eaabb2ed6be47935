package android.telephony;

/** Stand-in for the Android SDK class. */
public class TelephonyManager {
    public String getSimCountryIso() { throw new RuntimeException("Stub!"); }
    public String getNetworkCountryIso() { throw new RuntimeException("Stub!"); }
}
