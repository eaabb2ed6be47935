package counterpose.test;

import java.io.File;
import java.lang.invoke.MethodType;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.List;

/** Reads the public static members of a class in the shipped plug-in jar, apart from the test's own. */
public final class Shipped {
    private Shipped() {}

    /**
     * Each public static method as "name descriptor" (native ones marked "native"), each public static
     * field as "field name descriptor", tab-separated. The jar is read on its own loader (with the
     * android stand-ins and the JDK only), so the test's classes of the same names do not stand in.
     */
    public static String[] members(String pluginJar, String stubsJar, String className) throws Exception {
        URL[] path = {new File(pluginJar).toURI().toURL(), new File(stubsJar).toURI().toURL()};
        List<String> found = new ArrayList<>();
        try (URLClassLoader loader = new URLClassLoader(path, null)) {
            Class<?> cls = Class.forName(className, false, loader);
            for (Method m : cls.getDeclaredMethods()) {
                int mod = m.getModifiers();
                if (!Modifier.isStatic(mod) || !Modifier.isPublic(mod)) continue;
                String descriptor = MethodType.methodType(m.getReturnType(), m.getParameterTypes()).toMethodDescriptorString();
                found.add(m.getName() + "\t" + descriptor + (Modifier.isNative(mod) ? "\tnative" : ""));
            }
            for (Field f : cls.getDeclaredFields()) {
                int mod = f.getModifiers();
                if (!Modifier.isStatic(mod) || !Modifier.isPublic(mod)) continue;
                // A method type of no arguments returning the field's type: "()" then its descriptor.
                String descriptor = MethodType.methodType(f.getType()).toMethodDescriptorString().substring(2);
                found.add("field\t" + f.getName() + "\t" + descriptor);
            }
        }
        return found.toArray(new String[0]);
    }

    /**
     * Calls the static `String[] method(String[])` of `className` on a loader of its own over `jars`
     * (the shipped plug-in, the stand-ins and a probe compiled against them) and the JDK's modules.
     */
    public static String[] run(String[] jars, String className, String method, String[] args) throws Exception {
        URL[] path = new URL[jars.length];
        for (int i = 0; i < jars.length; ++i) path[i] = new File(jars[i]).toURI().toURL();
        try (URLClassLoader loader = new URLClassLoader(path, ClassLoader.getPlatformClassLoader())) {
            Method m = Class.forName(className, true, loader).getMethod(method, String[].class);
            return (String[]) m.invoke(null, (Object) args);
        }
    }
}
