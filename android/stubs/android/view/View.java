package android.view;

/** Stand-in for the Android SDK class: keeps its layout parameters. */
public class View {
    private ViewGroup.LayoutParams params;

    public ViewGroup.LayoutParams getLayoutParams() { return params; }
    public void setLayoutParams(ViewGroup.LayoutParams params) { this.params = params; }
}
