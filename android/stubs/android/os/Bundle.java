package android.os;

/** Stand-in for the Android SDK class. */
public final class Bundle {}
